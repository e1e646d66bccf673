#pragma once
#include <cstddef>
#include <cstdint>

// The background song, an HSC module; its size is the score's, stated where
// the compiled score defines it.
extern const uint8_t music_module[];
extern const size_t music_module_size;
