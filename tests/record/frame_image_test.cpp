/*
 * Turns small made-up 320 by 200 frames of colour indices into scaled indices, planar YUV 4:2:0
 * and packed four-byte pixels, and compares the bytes with values worked out apart from the
 * converters. The first test settles how a scale repeats pixels; the YUV tests then use scales
 * too, and read the three planes out of one vector at offsets computed from the scaled size.
 * Colours come in as 768 bytes, three 6-bit components per index.
 */
#include "tools/intro_record/frame_image.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// Neighbours differ both ways, so swapped or shifted axes show up: x 3, y 2 holds 17, while x 2, y
// 3 holds 23. Values wrap at 256.
std::array<uint8_t, 64000> diagonal_indices() {
  std::array<uint8_t, 64000> memory;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) memory[y * 320 + x] = static_cast<uint8_t>(x + 7 * y);
  return memory;
}

TEST(FrameImage, EveryOutputPixelShowsTheVgaPixelItsBlockCovers) {
  auto memory = diagonal_indices();
  for (frame_scale scale :
       {frame_scale{1, 1}, frame_scale{2, 2}, frame_scale{5, 6}, frame_scale{3, 1}}) {
    std::vector<uint8_t> out;
    scale_indices(memory.data(), scale, out);
    int width = scaled_width(scale);
    ASSERT_EQ(out.size(), static_cast<size_t>(width) * scaled_height(scale));
    // Division maps an output pixel back to its source: at 5 by 6, output (7, 13) must show VGA
    // pixel (1, 2), whose index is 15.
    for (int y = 0; y < scaled_height(scale); ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(out[y * width + x], memory[(y / scale.down) * 320 + x / scale.across])
            << scale.across << "x" << scale.down << " at " << x << "," << y;
  }
}

TEST(FrameImage, SixBitColoursBecomeBt709LimitedRangeYuv) {
  struct case_ {
    uint8_t r, g, b;
    uint8_t y, cb, cr;
  };
  // Black, white, and the three primaries at full strength.
  const case_ cases[] = {{0, 0, 0, 16, 128, 128},
                         {63, 63, 63, 235, 128, 128},
                         {63, 0, 0, 63, 102, 240},
                         {0, 63, 0, 173, 42, 26},
                         {0, 0, 63, 32, 240, 118}};
  for (const case_& c : cases) {
    std::array<uint8_t, 64000> memory{};  // every pixel colour 0
    uint8_t colours[768] = {c.r, c.g, c.b};
    std::vector<uint8_t> out;
    frame_to_yuv420(memory.data(), colours, {2, 2}, out);
    // The full-size Y plane comes first, then Cb and Cr at half width and half height: 256000 +
    // 64000 + 64000 = 384000 bytes.
    ASSERT_EQ(out.size(), 640u * 400 * 3 / 2);
    EXPECT_EQ(out[0], c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(out[640 * 400], c.cb);
    EXPECT_EQ(out[640 * 400 + 320 * 200], c.cr);
  }
}

TEST(FrameImage, AChromaSampleAcrossTwoVgaPixelsIsTheirMean) {
  // At 5x across, output columns 4 and 5 share a chroma sample but show VGA
  // columns 0 and 1: red and blue.
  std::array<uint8_t, 64000> memory{};
  for (int y = 0; y < 200; ++y) memory[y * 320 + 1] = 1;
  uint8_t colours[768] = {63, 0, 0, 0, 0, 63};
  std::vector<uint8_t> out;
  frame_to_yuv420(memory.data(), colours, {5, 6}, out);
  size_t cb = 1600 * 1200, cr = cb + 800 * 600;
  EXPECT_EQ(out[cb + 1], 102);  // columns 2, 3: red only
  // Both sums are even, so the means 171 and 179 are exact and don't depend on how halves are
  // rounded.
  EXPECT_EQ(out[cb + 2], (102 + 240 + 1) / 2);
  EXPECT_EQ(out[cr + 2], (240 + 118) / 2);
}

TEST(FrameImage, PackedRgbKeepsTheColourOfEachIndex) {
  std::array<uint8_t, 64000> memory{};
  memory[319] = 2;
  uint8_t colours[768] = {};
  colours[6] = 63, colours[7] = 32, colours[8] = 1;
  std::vector<uint8_t> out;
  frame_to_bgr0(memory.data(), colours, {1, 1}, out);
  ASSERT_EQ(out.size(), 64000u * 4);
  // Six bits spread over the full 0 to 255 range: 63 gives 255, where a plain times four would
  // stop at 252; 32 gives 130 and 1 gives 4.
  const uint8_t expected[4] = {4, 130, 255, 0};  // blue, green, red, padding
  EXPECT_TRUE(std::equal(expected, expected + 4, &out[319 * 4]));
  EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
}
}  // namespace
