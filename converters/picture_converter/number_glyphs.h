#pragma once
#include <map>
#include <string>
#include <vector>

#include "converters/common/indexed_png.h"

// The characters of the dial-in number as small coloured pictures, read from
// text art: "colour C INDEX" lines name the symbols, then one "glyph C" block
// per character of rows of equal width.
struct number_glyph {
  int width = 0;
  std::vector<uint8_t> pixels;  // number_rows rows of `width` indices
};
using number_glyphs = std::map<char, number_glyph>;

// Every digit, both parentheses, the blank and the hyphen must be there.
bool read_number_glyphs(const std::string& text, const std::string& name, number_glyphs& glyphs,
                        std::string& error);

// Draws the number into the title, side by side and centred in its rows; it
// may be no wider than the BBS block above it.
bool draw_number(indexed_image& image, const number_glyphs& glyphs, const std::string& number,
                 std::string& error);

// Whether the text has the form "(555) 010-4477".
bool is_dial_in_number(const std::string& number);
