/*
 * Checks pixel access and palette steps by writing to the global frame buffer and palette and
 * reading the same arrays back. Both arrays outlive a test, so each test starts with clear_all.
 * The headless colour table stands for what the display shows, and it changes only through
 * upload_palette.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "display/screen.h"
#include "platform/headless/headless.h"

namespace {
void clear_all() {
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  std::memset(palette, 0, sizeof palette);
}

TEST(PutPixel, WritesOnlyOnScreen) {
  clear_all();
  put_pixel(7, 319, 199);
  EXPECT_EQ(frame_buffer[63999], 7);
  put_pixel(7, 0, 0);
  EXPECT_EQ(frame_buffer[0], 7);
  // The offset alone can't tell these from real pixels: y * 320 + x gives 320 for (320, 0), which
  // is pixel (0, 1), and 63679 for (-1, 199). So x and y each need a check of their own.
  const int16_t outside[][2] = {{320, 0},  {-1, 0},    {0, -1},     {0, 200},
                                {-1, 199}, {320, 199}, {-32768, 0}, {32767, 32767}};
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  for (auto& p : outside) put_pixel(9, p[0], p[1]);
  for (uint8_t b : frame_buffer) ASSERT_EQ(b, 0);
}

TEST(PutPixel, KeepsLowEightBitsOfColour) {
  clear_all();
  const int16_t colours[][2] = {{-1, 255}, {256, 0}, {257, 1}, {0x1234, 0x34}, {-256, 0}};
  for (auto& c : colours) {
    put_pixel(c[0], 10, 10);
    EXPECT_EQ(frame_buffer[10 * 320 + 10], c[1]) << "colour " << c[0];
  }
}

TEST(GetPixel, ReadsWhatWasStoredAndZeroOffScreen) {
  clear_all();
  put_pixel(42, 319, 199);
  EXPECT_EQ(get_pixel(319, 199), 42);
  // A buffer full of 5 shows that the zeros come from the range check, not from stored pixels.
  std::memset(frame_buffer, 5, sizeof frame_buffer);
  EXPECT_EQ(get_pixel(320, 0), 0);
  EXPECT_EQ(get_pixel(-1, 0), 0);
  EXPECT_EQ(get_pixel(0, 200), 0);
  EXPECT_EQ(get_pixel(0, -1), 0);
}

TEST(GetPixel, AddingThroughPutPixelWrapsBothWays) {
  clear_all();
  put_pixel(255, 3, 4);
  put_pixel(static_cast<int16_t>(get_pixel(3, 4) + 1), 3, 4);
  EXPECT_EQ(get_pixel(3, 4), 0);
  put_pixel(static_cast<int16_t>(get_pixel(3, 4) - 1), 3, 4);
  EXPECT_EQ(get_pixel(3, 4), 255);
}

void set_entry(int e, uint8_t r, uint8_t g, uint8_t b) {
  palette[3 * e] = r;
  palette[3 * e + 1] = g;
  palette[3 * e + 2] = b;
}

void expect_entry(int e, uint8_t r, uint8_t g, uint8_t b) {
  EXPECT_EQ(palette[3 * e], r);
  EXPECT_EQ(palette[3 * e + 1], g);
  EXPECT_EQ(palette[3 * e + 2], b);
}

TEST(StepPaletteEntry, SaturatesEachComponentOnItsOwn) {
  clear_all();
  set_entry(5, 62, 63, 0);
  step_palette_entry(5, 1);
  expect_entry(5, 63, 63, 1);
  set_entry(5, 0, 1, 63);
  step_palette_entry(5, -1);
  expect_entry(5, 0, 0, 62);
  expect_entry(4, 0, 0, 0);
  expect_entry(6, 0, 0, 0);
}

TEST(StepPaletteEntry, SixtyFourStepsDownReachBlackAfterSixtyThree) {
  clear_all();
  set_entry(200, 63, 63, 63);
  for (int i = 0; i < 63; ++i) step_palette_entry(200, -1);
  expect_entry(200, 0, 0, 0);
  step_palette_entry(200, -1);
  expect_entry(200, 0, 0, 0);
}

TEST(StepPaletteEntry, OtherDeltasCorrectOnlyAtTwoFiftyFiveAndSixtyFour) {
  clear_all();
  set_entry(1, 60, 10, 0);
  step_palette_entry(1, 4);
  expect_entry(1, 63, 14, 4);  // 64 pulled back to 63
  // Modulo 256, 2 - 3 is 255, 1 - 3 is 254 and 0 - 3 is 253.
  set_entry(1, 2, 1, 0);
  step_palette_entry(1, -3);
  expect_entry(1, 0, 254, 253);  // only a result of 255 is pulled to 0
}

TEST(UploadPalette, DisplayChangesOnlyOnUpload) {
  clear_all();
  // clear_all leaves the display's table alone, so this upload makes entry 9 black there before
  // the change.
  upload_palette();
  set_entry(9, 10, 20, 30);
  EXPECT_EQ(headless_colour_table()[27], 0) << "a change shows before its upload";
  upload_palette();
  EXPECT_EQ(std::memcmp(headless_colour_table(), palette, 768), 0);
}
}  // namespace
