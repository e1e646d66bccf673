/*
 * Overwrites the frame buffer and palette, then checks that show_picture brings the block's first
 * 768 bytes to the palette and the display's colour table, and the bytes after them to the screen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assets/picture_block.h"
#include "display/picture.h"
#include "display/screen.h"
#include "platform/headless/headless.h"

namespace {
TEST(ShowPicture, LoadsUploadsAndDrawsTheWholeBlock) {
  std::memset(frame_buffer, 0x55, sizeof frame_buffer);
  std::memset(palette, 9, sizeof palette);
  upload_palette();
  show_picture();
  EXPECT_EQ(std::memcmp(palette, picture_block, 768), 0);
  EXPECT_EQ(std::memcmp(headless_colour_table(), picture_block, 768), 0);
  for (int i = 0; i < frame_buffer_size; ++i)
    ASSERT_EQ(frame_buffer[i], picture_block[768 + i]) << "pixel " << i;
}
}  // namespace
