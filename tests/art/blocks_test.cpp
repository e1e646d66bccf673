#include <gtest/gtest.h>

#include <set>

#include "assets/font.h"
#include "assets/picture_block.h"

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
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint8_t index = pixels[y * 320 + x];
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
}  // namespace
