#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/message_lines.h"
#include "display/screen.h"
#include "display/text.h"
#include "intro/messages.h"
#include "intro/show_state.h"

namespace {
std::vector<uint8_t> screen_copy() { return {frame_buffer, frame_buffer + frame_buffer_size}; }

// The screen as it should be between two line changes: a black screen with the
// line at message_index and the one after it, each in its own colour value.
std::vector<uint8_t> screen_with_lines(int16_t first) {
  std::vector<uint8_t> saved = screen_copy();
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  draw_text(line_colour(first), band_top, message_lines[first]);
  draw_text(line_colour(static_cast<int16_t>(first + 1)), band_top, message_lines[first + 1]);
  std::vector<uint8_t> expected = screen_copy();
  std::memcpy(frame_buffer, saved.data(), saved.size());
  return expected;
}

uint8_t level(int entry) { return palette[3 * entry]; }
bool grey(int entry) {
  return palette[3 * entry] == palette[3 * entry + 1] &&
         palette[3 * entry] == palette[3 * entry + 2];
}

TEST(MessageColours, SetsTheFourEntriesAndNothingElse) {
  std::memset(palette, 33, sizeof palette);
  set_message_colours();
  const uint8_t expected[12] = {0, 0, 0, 63, 63, 63, 0, 0, 0, 63, 63, 63};
  EXPECT_EQ(std::memcmp(palette, expected, 12), 0);
  for (int i = 12; i < 768; ++i) ASSERT_EQ(palette[i], 33) << "component " << i;
}

TEST(LineColour, EvenLinesOneOddLinesTwo) {
  const int16_t colours[][2] = {{1, 2}, {2, 1}, {3, 2}, {4, 1}, {22, 1}, {23, 2}, {24, 1}};
  for (auto& c : colours) EXPECT_EQ(line_colour(c[0]), c[1]) << "line " << c[0];
}

TEST(MessageTable, EndsWithEndAndHasEmptyLinesAroundTheWalk) {
  EXPECT_STREQ(message_lines[25], "end");
  for (int k : {0, 1, 2, 3, 23, 24}) EXPECT_STREQ(message_lines[k], "") << "line " << k;
  EXPECT_STREQ(message_lines[4], "call");
  EXPECT_STREQ(message_lines[22], "24 hrs a day.");
}

// Drives the walk as the frame loop does, for one full walk and the first line
// change of the next: after every change the band holds exactly the two lines
// at message_index, and entries 1 and 2 fade one level per frame.
TEST(MessageWalk, AFullWalkOfElevenCyclesReturnsToItsStart) {
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  std::memset(palette, 0, sizeof palette);
  set_message_colours();
  message_index = 1;
  int16_t expected_index = 1;
  int frames_in_period = 0;  // counts the frames of the period under way, the change's own included
  for (int cycle = 0; cycle < 11; ++cycle)
    for (int16_t frame = 0; frame < 256; ++frame) {
      if (frame == 0 || frame == 127) {
        line_change();
        expected_index = static_cast<int16_t>(expected_index == 23 ? 2 : expected_index + 1);
        ASSERT_EQ(message_index, expected_index) << "cycle " << cycle << " frame " << frame;
        ASSERT_EQ(screen_copy(), screen_with_lines(message_index))
            << "after the change to " << message_index;
        // 22 positions, an even count: the 127-frame periods always have an even index.
        ASSERT_EQ(message_index % 2, frame == 127 ? 1 : 0)
            << "cycle " << cycle << " frame " << frame;
        frames_in_period = 0;
      }
      cross_fade_step();
      ++frames_in_period;
      int rising = std::min(frames_in_period, 63);
      int even = message_index % 2 == 0;
      ASSERT_EQ(level(even ? 2 : 1), rising) << "cycle " << cycle << " frame " << frame;
      ASSERT_EQ(level(even ? 1 : 2), 63 - rising) << "cycle " << cycle << " frame " << frame;
      ASSERT_TRUE(grey(1) && grey(2));
      ASSERT_EQ(level(3), 63);
      ASSERT_EQ(level(0), 0);
    }
  EXPECT_EQ(message_index, 23);
  EXPECT_EQ(level(1), 63);
  EXPECT_EQ(level(2), 0);
  line_change();
  EXPECT_EQ(message_index, 2) << "the walk wraps before \"end\"";
  EXPECT_EQ(screen_copy(), std::vector<uint8_t>(frame_buffer_size, 0))
      << "the band is empty again, as at the start";
}
}  // namespace
