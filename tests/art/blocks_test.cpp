#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/font.h"
#include "assets/message_lines.h"
#include "assets/picture_block.h"
#include "platform/vga.h"

namespace {
bool picture_may_use(int index) {
  return index == 32 || index == 47 || index == 54 || index == 62 || index == 102 || index == 134;
}

TEST(BuiltBlocks, PictureKeepsWhatTheShowReliesOn) {
  for (int e = 0; e < 256; ++e) {
    const uint8_t* rgb = picture_block + 3 * e;
    for (int c = 0; c < 3; ++c) ASSERT_LE(rgb[c], 63) << "entry " << e;
    bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
    EXPECT_EQ(black, e <= 32) << "entry " << e;
  }
  std::set<int> used;
  const uint8_t* pixels = picture_block + picture_palette_size;
  for (int y = 0; y < vga_rows; ++y) {
    for (int x = 0; x < vga_columns; ++x) {
      uint8_t index = pixels[y * vga_columns + x];
      used.insert(index);
      ASSERT_TRUE(picture_may_use(index)) << "pixel (" << x << ", " << y << ") is " << int(index);
      if (y >= 88 && y <= 103) {
        ASSERT_EQ(index, 32) << "pixel (" << x << ", " << y << ") in the band";
      }
    }
  }
  EXPECT_EQ(used.size(), 6u);
}

TEST(BuiltBlocks, FontInkIsFifteenWithinItsColumnsAndTheBlankCellsAreBlank) {
  const std::set<int> blank = {37, 41, 42, 43, 44, 47, 48, 49};
  for (int cell = 0; cell < font_cell_count; ++cell) {
    int ink = 0;
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 16; ++column) {
        uint8_t byte = font_block[cell * font_cell_size + row * font_row_stride + column];
        ASSERT_TRUE(byte == 0 || byte == 15) << "cell " << cell;
        if (!byte) continue;
        ++ink;
        ASSERT_LE(column, 13) << "cell " << cell << " row " << row;
      }
    }
    EXPECT_EQ(ink == 0, blank.count(cell) == 1) << "cell " << cell;
  }
}

// Background that lettering closes in on every side, one pixel wide all the
// way down (a single pixel, or a slit left between two letters that touch
// above and below it), is a black speck or scratch at any zoom.
TEST(BuiltBlocks, PictureHasNoPinholesOrSlits) {
  const uint8_t* pixels = picture_block + picture_palette_size;
  std::vector<bool> seen(vga_memory_size);
  for (int start = 0; start < vga_memory_size; ++start) {
    if (seen[start] || pixels[start] != 32) continue;
    std::vector<int> todo = {start}, region;
    seen[start] = true;
    bool open = false, wide = false;
    while (!todo.empty()) {
      int at = todo.back(), x = at % vga_columns, y = at / vga_columns;
      todo.pop_back();
      region.push_back(at);
      open = open || x == 0 || x == vga_columns - 1 || y == 0 || y == vga_rows - 1;
      std::vector<std::pair<int, bool>> around;  // neighbour, whether beside in the row
      if (x > 0) around.push_back({at - 1, true});
      if (x < vga_columns - 1) around.push_back({at + 1, true});
      if (y > 0) around.push_back({at - vga_columns, false});
      if (y < vga_rows - 1) around.push_back({at + vga_columns, false});
      for (auto [next, beside] : around) {
        if (pixels[next] != 32) continue;
        wide = wide || beside;
        if (!seen[next]) seen[next] = true, todo.push_back(next);
      }
    }
    EXPECT_TRUE(open || wide) << region.size() << " enclosed pixel(s) one wide from ("
                              << start % vga_columns << ", " << start / vga_columns << ")";
  }
}

double luminance(int entry) {
  const uint8_t* rgb = picture_block + 3 * entry;
  return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
}

// The extrusion reads as depth: darker than the face's mid blue, lighter
// than the outline, which is still an edge on black.
TEST(BuiltBlocks, ExtrusionRecedesBehindTheFaceAndTheOutlineStillShows) {
  EXPECT_LT(luminance(134), luminance(62));
  EXPECT_GT(luminance(134), luminance(102) + 6.0);
  EXPECT_GE(luminance(102), 6.0);
}

// The bars framing the band read as light: down the middle column each one
// climbs through ever brighter shades to a white core and falls away again,
// and both fade out before the screen's edges instead of running into them.
TEST(BuiltBlocks, BandFrameIsLitInTheMiddleAndFadesBeforeTheEdges) {
  const uint8_t* pixels = picture_block + picture_palette_size;
  for (auto [first, last] : {std::pair{77, 87}, std::pair{104, 116}}) {
    std::vector<double> ramp;
    for (int y = first; y <= last; ++y) {
      EXPECT_EQ(pixels[y * vga_columns], 32) << "row " << y << " reaches the left edge";
      EXPECT_EQ(pixels[y * vga_columns + vga_columns - 1], 32)
          << "row " << y << " reaches the right edge";
      uint8_t middle = pixels[y * vga_columns + vga_columns / 2];
      if (middle != 32) ramp.push_back(luminance(middle));
    }
    auto core = std::max_element(ramp.begin(), ramp.end());
    ASSERT_NE(core, ramp.end()) << "rows " << first << "-" << last << " hold no bar";
    EXPECT_EQ(*core, luminance(47)) << "rows " << first << "-" << last;
    EXPECT_TRUE(std::is_sorted(ramp.begin(), core + 1)) << "rows " << first << "-" << last;
    EXPECT_TRUE(std::is_sorted(core, ramp.end(), std::greater<>()))
        << "rows " << first << "-" << last;
    EXPECT_GE(std::set<double>(ramp.begin(), ramp.end()).size(), 4u)
        << "rows " << first << "-" << last;
  }
}

// A bar ends in a taper, each row one solid run no longer than the row nearer
// the core: a dither into black leaves lone dots that read as dust.
TEST(BuiltBlocks, BandFrameEndsInSolidTapers) {
  const uint8_t* pixels = picture_block + picture_palette_size;
  for (auto [first, last] : {std::pair{77, 87}, std::pair{104, 116}}) {
    std::vector<int> lengths;  // of the rows holding ink, top to bottom
    for (int y = first; y <= last; ++y) {
      const uint8_t* row = pixels + y * vga_columns;
      int runs = 0, length = 0;
      for (int x = 0; x < vga_columns; ++x) {
        if (row[x] == 32) continue;
        runs += x == 0 || row[x - 1] == 32;
        ++length;
      }
      EXPECT_LE(runs, 1) << "row " << y << " breaks into " << runs << " pieces";
      if (length) lengths.push_back(length);
    }
    auto core = std::max_element(lengths.begin(), lengths.end());
    EXPECT_TRUE(std::is_sorted(lengths.begin(), core + 1)) << "rows " << first << "-" << last;
    EXPECT_TRUE(std::is_sorted(core, lengths.end(), std::greater<>()))
        << "rows " << first << "-" << last;
  }
}

int ink_width(int cell, int row_from, int row_to, int& rows) {
  int first = 16, last = -1;
  rows = 0;
  for (int row = row_from; row <= row_to; ++row) {
    bool any = false;
    for (int column = 0; column < 16; ++column)
      if (font_block[cell * font_cell_size + row * font_row_stride + column]) {
        first = std::min(first, column);
        last = std::max(last, column);
        any = true;
      }
    rows += any;
  }
  return last - first + 1;
}

bool font_ink(int cell, int row, int column) {
  return column >= 0 && column < 16 &&
         font_block[cell * font_cell_size + row * font_row_stride + column] != 0;
}

// A one-pixel stroke, or a one-pixel slit between two strokes, is a scratch
// at 4:3; the exclamation mark's dot and the full stop are one size.
TEST(BuiltBlocks, FontHasNoHairlineStrokesOrSlitsAndOneSizeOfDot) {
  for (int cell = 0; cell < 48; ++cell) {
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 16; ++column) {
        bool ink = font_ink(cell, row, column);
        bool left = font_ink(cell, row, column - 1), right = font_ink(cell, row, column + 1);
        EXPECT_FALSE(ink && !left && !right && cell < 36)
            << "glyph '" << alphabet[cell] << "' row " << row << " column " << column
            << ": a stroke one pixel wide";
        EXPECT_FALSE(!ink && left && right) << "glyph '" << alphabet[cell] << "' row " << row
                                            << " column " << column << ": a slit one pixel wide";
      }
    }
  }
  int stop_rows = 0, dot_rows = 0;
  int stop = ink_width(46, 0, 15, stop_rows);
  int dot = ink_width(36, 12, 15, dot_rows);
  EXPECT_EQ(dot, stop);
  EXPECT_EQ(dot_rows, stop_rows);
}

int rightmost_ink(char character, int row) {
  int cell = static_cast<int>(std::string_view(alphabet).find(character));
  for (int column = 15; column >= 0; --column)
    if (font_ink(cell, row, column)) return column;
  return -1;
}

// Y and 4 both open at the top into two arms; at 4:3 they are told apart by
// the foot. A 4 runs its right arm straight down into its stem; a Y whose stem
// stood under its right arm as well (to bring a stop closer) reads as a 4, so
// its stem stands under its fork, well left of the 4's.
TEST(BuiltBlocks, YStandsOnItsForkNotUnderItsRightArmLikeA4) {
  for (int row = 11; row <= 13; ++row)
    EXPECT_LE(rightmost_ink('Y', row), rightmost_ink('4', row) - 2) << "row " << row;
}

// Blank columns between two characters drawn side by side, at the rows where
// both have ink, the narrowest.
int gap_between(char first, char second) {
  int a = static_cast<int>(std::string_view(alphabet).find(first));
  int b = static_cast<int>(std::string_view(alphabet).find(second));
  int narrowest = 32;
  for (int row = 0; row < 16; ++row) {
    int right = -1, left = 16;
    for (int column = 0; column < 16; ++column) {
      if (font_ink(a, row, column)) right = column;
      if (font_ink(b, row, 15 - column)) left = 15 - column;
    }
    if (right >= 0 && left < 16) narrowest = std::min(narrowest, 16 + left - right - 1);
  }
  return narrowest;
}

// In the show's own lines, a stop, comma or exclamation mark follows its word
// as closely as the word's letters follow each other, not a space's width on.
TEST(BuiltBlocks, PunctuationFollowsItsWordAsItsLettersDo) {
  auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  int widest_letter_gap = 0;
  for (const char* line : message_lines) {
    for (const char* c = line; c[0] && c[1]; ++c) {
      if (letter(c[0]) && letter(c[1]))
        widest_letter_gap = std::max(widest_letter_gap, gap_between(c[0] - 32, c[1] - 32));
    }
  }
  ASSERT_GT(widest_letter_gap, 0);
  for (const char* line : message_lines) {
    for (const char* c = line; c[0] && c[1]; ++c) {
      bool stop = std::string_view(".,!").find(c[1]) != std::string_view::npos;
      if (letter(c[0]) && stop) {
        EXPECT_LE(gap_between(c[0] - 32, c[1]), widest_letter_gap) << "\"" << line << "\"";
      }
    }
  }
}
}  // namespace
