// The trace's frame CRC, worked out from the frame before, is the CRC of the
// whole frame for any run of frames: the first, an unchanged one, a change in
// one row, in the first and the last, in bands, and in most or all rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/headless/headless_recording.h"
#include "platform/vga.h"

namespace {
struct rows_changed {
  int first, end, step;
};

TEST(FrameCrc, IsTheWholeFramesCrcFrameAfterFrame) {
  std::vector<uint8_t> frame(vga_memory_size);
  std::mt19937 random(19);
  for (uint8_t& byte : frame) byte = static_cast<uint8_t>(random());
  const rows_changed steps[] = {{0, 0, 1},     {5, 6, 1},   {0, 1, 1},     {199, 200, 1},
                                {0, 200, 199}, {40, 64, 1}, {10, 190, 20}, {0, 160, 1},
                                {0, 200, 1},   {3, 4, 1},   {100, 101, 1}, {0, 0, 1}};
  for (int round = 0; round < 2; ++round) {
    for (const rows_changed& step : steps) {
      for (int row = step.first; row < step.end; row += step.step) {
        // A few bytes of the row, as a sprite changes them, or a whole row.
        int from = static_cast<int>(random() % vga_columns), to = round ? vga_columns : from + 1;
        for (int column = from; column < to; ++column) frame[row * vga_columns + column] ^= 0x5A;
      }
      EXPECT_EQ(recording_frame_crc(frame.data()), recording_crc32(frame.data(), frame.size()))
          << "rows " << step.first << " to " << step.end << " by " << step.step << ", round "
          << round;
    }
  }
}
}  // namespace
