#pragma once
#include <cstdint>

// The background song, an HSC module of 11 patterns.
inline constexpr int music_module_size = 1587 + 11 * 1152;
extern const uint8_t music_module[music_module_size];
