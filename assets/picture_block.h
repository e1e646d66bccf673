#pragma once
#include <cstdint>

// The title picture: 768 palette bytes, then 320x200 colour indices row by row.
inline constexpr int picture_palette_size = 768;
inline constexpr int picture_block_size = picture_palette_size + 64000;
extern const uint8_t picture_block[picture_block_size];
