#pragma once
#include <cstdint>

// 50 cells of 16 rows by 16 columns; a non-zero byte is ink.
inline constexpr int font_cell_count = 50;
inline constexpr int font_cell_size = 256;
inline constexpr int font_row_stride = 16;
inline constexpr int font_block_size = font_cell_count * font_cell_size;
extern const uint8_t font_block[font_block_size];

// The characters of cells 0 to 47 in order; the terminating zero selects cell 48.
inline constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!$()-;:'\",.?";
static_assert(sizeof(alphabet) == 49);

inline constexpr uint8_t glyph_width = 16;
inline constexpr uint8_t glyph_height = 16;
