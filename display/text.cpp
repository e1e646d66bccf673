/*
 * Draws text as additive ink: draw_text centres the line and folds each byte to a capital,
 * find_glyph turns it into a font cell, and add_cell adds the colour there. Nothing is
 * overwritten, so lines can overlap and be taken out again.
 */
#include "display/text.h"

#include <cstring>

#include "assets/font.h"
#include "display/screen.h"

namespace {
constexpr int16_t blank_cell = 49;

uint8_t folded_to_capital(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 32) : byte;
}

// Adds colour under every ink pixel of one cell, its top-left corner at (left, top).
void add_cell(int16_t colour, int16_t cell, int16_t left, int16_t top) {
  const uint8_t* rows = font_block + cell * font_cell_size;
  for (int16_t j = 0; j < glyph_height; ++j) {
    const uint8_t* row = rows + j * font_row_stride;
    auto py = static_cast<int16_t>(top + j);
    for (int16_t k = 0; k < glyph_width; ++k) {
      if (row[k] == 0) continue;
      auto px = static_cast<int16_t>(left + k);
      // A pixel at 1 given colour 2 becomes 3; adding -1 then leaves the 2.
      put_pixel(static_cast<int16_t>(get_pixel(px, py) + colour), px, py);
    }
  }
}
}  // namespace

int16_t find_glyph(int16_t character) {
  // Cast to char like the alphabet's elements, so that bytes above 127 compare with the same sign.
  auto wanted = static_cast<char>(character & 0xFF);
  // The search runs on into the terminating zero, which is cell 48.
  for (int16_t i = 0; i < static_cast<int16_t>(sizeof alphabet); ++i)
    if (alphabet[i] == wanted) return i;
  return blank_cell;
}

int16_t draw_text(int16_t colour, int16_t y, const char* text) {
  auto len = static_cast<int16_t>(std::strlen(text));
  auto left = static_cast<int16_t>(160 - static_cast<int16_t>(len * glyph_width) / 2);
  for (int16_t i = 0; i < len; ++i) {
    int16_t cell = find_glyph(folded_to_capital(static_cast<uint8_t>(text[i])));
    add_cell(colour, cell, static_cast<int16_t>(left + i * glyph_width), y);
  }
  return 0;
}
