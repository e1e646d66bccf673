/*
 * Draws lines with draw_text and compares the whole screen with expected_line, which builds the
 * same line from font_block and find_glyph. A line of n characters starts at column 160 - 8 n, in
 * cells of 16 x 16. draw_text adds its colour to each ink pixel modulo 256 rather than storing it,
 * so a line shows in its plain colour only over a black screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/font.h"
#include "display/screen.h"
#include "display/text.h"

namespace {
std::vector<uint8_t> screen_copy() { return {frame_buffer, frame_buffer + frame_buffer_size}; }

// What a line looks like on a black screen: every ink pixel of each cell, its
// cell placed `left + 16 i`, clipped to the screen.
std::vector<uint8_t> expected_line(const std::string& text, int left, int top, uint8_t colour) {
  std::vector<uint8_t> screen(frame_buffer_size, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    // find_glyph gives lower-case letters the blank cell, so the text is raised to capitals here.
    // The cast keeps bytes above 127 from reaching toupper as negative values.
    int cell = find_glyph(std::toupper(static_cast<unsigned char>(text[i])));
    for (int j = 0; j < 16; ++j)
      for (int k = 0; k < 16; ++k) {
        int x = left + 16 * static_cast<int>(i) + k;
        int y = top + j;
        if (font_block[cell * 256 + j * 16 + k] && x >= 0 && x < 320 && y >= 0 && y < 200)
          screen[y * 320 + x] = colour;
      }
  }
  return screen;
}

bool cell_has_ink(int cell) {
  for (int i = 0; i < 256; ++i)
    if (font_block[cell * 256 + i]) return true;
  return false;
}

void clear_screen() { std::memset(frame_buffer, 0, sizeof frame_buffer); }

TEST(FindGlyph, PositionInTheAlphabetOrTheBlankCell) {
  // Only the low byte counts: 0x100 + 'B' finds B's cell 1, and 0x100 finds cell 48, as 0 does.
  const struct {
    int16_t character;
    int16_t cell;
  } cases[] = {{'A', 0},  {'Z', 25}, {'1', 26},        {'9', 34},  {'0', 35}, {'!', 36},
               {'$', 37}, {'(', 38}, {')', 39},        {'-', 40},  {'"', 44}, {',', 45},
               {'.', 46}, {'?', 47}, {0, 48},          {' ', 49},  {'a', 49}, {'#', 49},
               {200, 49}, {-1, 49},  {0x100 + 'B', 1}, {0x100, 48}};
  for (auto& c : cases) EXPECT_EQ(find_glyph(c.character), c.cell) << "character " << c.character;
}

TEST(DrawText, CentresLinesAndClipsAtTheEdges) {
  // Twenty-one letters take 336 columns and start at 160 - 168 = -8, losing 8 columns at each
  // side. At y 190 the top 10 rows of the cells show, at y -9 the bottom 7.
  const struct {
    const char* text;
    int16_t y;
    int left;
  } cases[] = {
      {"THE", 50, 136},
      {"IS A SUB-BOARD", 50, 48},
      {"ABCDEFGHIJKLMNOPQRST", 50, 0},
      {"ABCDEFGHIJKLMNOPQRSTU", 50, -8},
      {"WWWWWWWWWWWWWWWWWWWWW", 50, -8},
      {"BOTTOM", 190, 112},
      {"TOP", -9, 136},
  };
  for (auto& c : cases) {
    clear_screen();
    EXPECT_EQ(draw_text(1, c.y, c.text), 0);
    EXPECT_EQ(screen_copy(), expected_line(c.text, c.left, c.y, 1)) << c.text << " at y " << c.y;
  }
}

TEST(DrawText, LowerCaseDrawsTheCapitals) {
  clear_screen();
  draw_text(2, 40, "walruses bbs, (24 hrs)!");
  auto lower = screen_copy();
  clear_screen();
  draw_text(2, 40, "WALRUSES BBS, (24 HRS)!");
  EXPECT_EQ(lower, screen_copy());
}

TEST(DrawText, BytesOutsideTheAlphabetAdvanceACellAndDrawNothing) {
  // The second letter's cell starts 32 columns after the first one's.
  clear_screen();
  draw_text(1, 0, "A B");
  auto spaced = screen_copy();
  EXPECT_EQ(spaced, expected_line("A B", 136, 0, 1));
  for (const char* text : {"A#B",
                           "A\xC8"
                           "B",
                           "A\x7F"
                           "B"}) {
    clear_screen();
    draw_text(1, 0, text);
    EXPECT_EQ(screen_copy(), spaced)
        << "text with byte " << int(static_cast<unsigned char>(text[1]));
  }
  // A line of blanks, empty text and colour 0 leave the screen alone.
  std::memset(frame_buffer, 77, sizeof frame_buffer);
  auto before = screen_copy();
  draw_text(5, 100, "    ");
  draw_text(5, 100, "");
  draw_text(0, 100, "CALL THE WALRUSES");
  EXPECT_EQ(screen_copy(), before);
}

TEST(DrawText, PunctuationWithoutGlyphsDrawsAsSpaces) {
  // find_glyph gives the dollar sign, the double quote and the question mark cells of their own
  // (37, 44 and 47), but these hold no ink, so such characters only advance the line.
  for (int cell : {37, 41, 42, 43, 44, 47, 48, 49})
    EXPECT_FALSE(cell_has_ink(cell)) << "cell " << cell;
  clear_screen();
  draw_text(1, 60, "$;:'\"?");
  EXPECT_EQ(screen_copy(), std::vector<uint8_t>(frame_buffer_size, 0));
}

TEST(DrawText, AddsModuloTwoFiftySixAndTakesItAwayAgain) {
  const char* text = "ROCKFALL BBS.";
  // Thirteen characters start at column 56. Colour 1 serves here only to mark where ink falls.
  auto ink = expected_line(text, 160 - 8 * 13, 30, 1);

  std::memset(frame_buffer, 250, sizeof frame_buffer);
  // 250 + 10 = 260, which wraps to 4.
  draw_text(10, 30, text);
  for (int i = 0; i < frame_buffer_size; ++i)
    ASSERT_EQ(frame_buffer[i], ink[i] ? 4 : 250) << "pixel " << i;

  clear_screen();
  draw_text(-1, 30, text);
  for (int i = 0; i < frame_buffer_size; ++i)
    ASSERT_EQ(frame_buffer[i], ink[i] ? 255 : 0) << "pixel " << i;

  // Over a screen of every value, +c then -c restores each pixel, wrapped or not,
  // also where the line runs off the screen.
  for (int i = 0; i < frame_buffer_size; ++i)
    frame_buffer[i] = static_cast<uint8_t>(i * 7 + i / 320);
  auto before = screen_copy();
  // -300 and 300 add 212 and 44 modulo 256, which sum to 256 and so cancel.
  for (int16_t c : {1, 2, 200, -300}) {
    // Twenty-six letters start at 160 - 208 = -48 and end at column 367, and y -3 cuts off the top
    // three rows.
    draw_text(c, -3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    draw_text(static_cast<int16_t>(-c), -3, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(screen_copy(), before) << "colour " << c;
  }
}
}  // namespace
