#pragma once
// The PC's text-mode face for the web page's text screen: a console font in
// PSF form (as Debian's console fonts come, gzip-compressed or not), laid
// out as a sheet of character cells the way the VGA shows them.
#include <cstdint>
#include <string>
#include <vector>

// The VGA's text cell is one dot wider than the font: the ninth column is
// blank, except for the line-drawing characters 0xC0 to 0xDF, which repeat
// their eighth column there so that lines join.
inline constexpr int text_cell_width = 9;
inline constexpr int text_sheet_columns = 16;  // cells a row of the sheet; 16 rows of them

struct text_mode_font {
  int height = 0;               // rows of a glyph
  std::vector<uint8_t> glyphs;  // 256 glyphs, `height` bytes each, leftmost dot in bit 7
};

// Reads a PSF 1 or 2 font of 8-dot glyphs, 8 to 32 rows high, with at least
// 256 glyphs. When it has a Unicode table, every printable ASCII character
// must be at its own code (as in code page 437), which is how the page finds
// it. False with `error` naming the file and the fault.
bool read_text_mode_font(const std::string& path, text_mode_font& font, std::string& error);

// The sheet: 16 x 16 cells of text_cell_width x height, glyph g at column
// g % 16 and row g / 16; 1 where a dot is lit, else 0.
std::vector<uint8_t> text_font_sheet(const text_mode_font& font);
