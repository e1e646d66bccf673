/*
 * Checks the arithmetic behind the four moving balls, from the sine table and the rotation through
 * the bounce and the palette shades to their places on the screen. The motion tests set the three
 * program-wide sweeps to their start, ask ball_places where the balls are for a frame's bounce,
 * and then step the sweeps as the show would. Places depend on the sweeps as well as the bounce,
 * so the order of asking, stepping and reversing matters. The last test draws one frame and
 * compares the pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assets/ball.h"
#include "assets/sine_table.h"
#include "display/screen.h"
#include "display/sprites.h"
#include "intro/balls.h"
#include "intro/show_state.h"

namespace {
TEST(SineTable, MatchesTheCheckRows) {
  // Each row is an index, its s and its c. A full circle is 256 steps, so 64 is a quarter turn.
  const int16_t rows[][3] = {{0, 0, 256},      {1, -6, 255},    {32, -180, 181}, {64, -255, 0},
                             {96, -181, -180}, {128, 0, -255},  {129, 5, -255},  {160, 180, -181},
                             {192, 255, 0},    {224, 181, 180}, {255, 7, 255}};
  for (auto& r : rows) {
    EXPECT_EQ(sine_table[r[0]].s, r[1]) << "k " << r[0];
    EXPECT_EQ(sine_table[r[0]].c, r[2]) << "k " << r[0];
  }
}

TEST(RotatePoint, SixteenBitProductsAndAnArithmeticShift) {
  const struct {
    int16_t x, y, k, rot_x, rot_y;
  } cases[] = {
      {64, 0, 1, -2, 63},   // -384 >> 8 goes toward minus infinity
      {1, 0, 1, -1, 0},     // -6 >> 8 is -1, not 0
      {0, 1, 1, -1, -1},    // rot_x = -(255) >> 8, rot_y = -6 >> 8
      {200, 0, 0, 0, -56},  // 200 * 256 keeps its low 16 bits: -14336
      {64, 0, 192, 63, 0},
  };
  for (auto& c : cases) {
    // The results are left in the globals rot_x and rot_y, so they must be read before the next
    // call.
    rotate_point(c.x, c.y, c.k);
    EXPECT_EQ(rot_x, c.rot_x) << c.x << ", " << c.y << " by " << c.k;
    EXPECT_EQ(rot_y, c.rot_y) << c.x << ", " << c.y << " by " << c.k;
  }
}

TEST(Bounce, MatchesTheCheckValues) {
  const int16_t values[][2] = {{0, 0},   {1, 2},   {2, 3},    {32, 45},  {64, 64}, {127, 2},
                               {128, 0}, {129, 1}, {160, 45}, {192, 63}, {255, 1}};
  for (auto& v : values) EXPECT_EQ(bounce_for(v[0]), v[1]) << "frame " << v[0];
  int16_t highest_second_half = 0;
  for (int16_t f = 128; f < 256; ++f)
    highest_second_half = std::max(highest_second_half, bounce_for(f));
  // The two halves aren't alike: frame 64 reaches 64 but this half stops at 63, just as -255 >> 2
  // is -64 and 255 >> 2 is 63.
  EXPECT_EQ(highest_second_half, 63);
}

TEST(BallShades, EachShadeThreeDarkerComponentsBelowThreeLeftAlone) {
  std::memset(palette, 0, sizeof palette);
  set_ball_shades();
  const uint8_t shades[8][3] = {{49, 29, 9}, {46, 26, 6}, {43, 23, 3}, {40, 20, 0},
                                {37, 17, 0}, {34, 14, 0}, {31, 11, 0}, {28, 8, 0}};
  // Component 45 is the red of entry 15, and eight shades of three bytes fill components 45 to 68.
  EXPECT_EQ(std::memcmp(&palette[45], shades, sizeof shades), 0);
  for (int i = 0; i < 768; ++i) {
    if (i >= 45 && i < 69) continue;  // entries 15 to 22
    ASSERT_EQ(palette[i], 0) << "component " << i;
  }

  // With blues already in entries 18 and 19: entry 17's blue of 3 still darkens
  // to 0 over entry 18's, but entry 18's 0 leaves entry 19's as it was, and
  // entry 20's follows from that.
  std::memset(palette, 0, sizeof palette);
  palette[3 * 18 + 2] = 9;
  palette[3 * 19 + 2] = 5;
  set_ball_shades();
  EXPECT_EQ(palette[3 * 18 + 2], 0);
  EXPECT_EQ(palette[3 * 19 + 2], 5);
  // Entry 19's 5 less three is 2. That 2 is below three, so entry 21 isn't written and keeps its
  // own 0.
  EXPECT_EQ(palette[3 * 20 + 2], 2);
  EXPECT_EQ(palette[3 * 21 + 2], 0);
}

struct rectangle {
  int left, top, right, bottom;  // inclusive
};
rectangle area_of(const ball_place& b) { return {b.x, b.y, b.x + 15, b.y + 15}; }
// Edges are inclusive, so sharing one column counts: 0 to 15 overlaps 15 to 30, but not 16 to 31.
bool overlap(rectangle a, rectangle b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// The message band covers rows 88 to 103.
bool meets_band(rectangle a) { return a.top <= 103 && a.bottom >= 88; }

// The sweeps keep their values between tests, so each motion test begins here. The previous value
// lies on the side a sweep comes from: the bottom one climbs from 0, the top one falls from 320.
void start_sweeps() {
  bottom_sweep = {0, -1};
  top_sweep = {320, 321};
  side_sweep = {0, -1};
}

// The whole 512-frame motion, stepped as the driver steps it.
TEST(BallMotion, TwoCyclesKeepTheBallsApartOnScreenAndOffTheBand) {
  start_sweeps();
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int16_t frame = 0; frame < 256; ++frame) {
      auto balls = ball_places(bounce_for(frame));
      ASSERT_EQ(balls[0].slot, 1);
      ASSERT_EQ(balls[1].slot, 0);
      ASSERT_EQ(balls[2].slot, 3);
      ASSERT_EQ(balls[3].slot, 4);
      // The top and bottom sweeps cross once per cycle and come back in the next, so the second
      // cycle starts at 255.
      int along = cycle == 0 ? frame : 255 - frame;
      // The side sweep turns within each cycle and stands at 127 for both frames 127 and 128.
      int side = frame < 128 ? frame : 255 - frame;
      ASSERT_EQ(balls[0].x, 320 - along - 38) << "top, frame " << frame;
      ASSERT_EQ(balls[1].x, along + 22) << "bottom, frame " << frame;
      ASSERT_EQ(balls[2].y, side + 36) << "left, frame " << frame;
      ASSERT_EQ(balls[3].y, 148 - side) << "right, frame " << frame;
      for (int i = 0; i < 4; ++i) {
        rectangle a = area_of(balls[i]);
        ASSERT_TRUE(a.left >= 0 && a.right <= 319 && a.top >= 0 && a.bottom <= 199)
            << "ball " << i << " off screen at cycle " << cycle << " frame " << frame;
        for (int j = i + 1; j < 4; ++j)
          ASSERT_FALSE(overlap(a, area_of(balls[j])))
              << "balls " << i << ", " << j << " at frame " << frame;
      }
      ASSERT_FALSE(meets_band(area_of(balls[0])) || meets_band(area_of(balls[1])))
          << "top or bottom ball in the band at frame " << frame;
      // These balls are on screen while frames 0 and 127 change the lines.
      if (frame == 255 || frame == 126) {
        // At frame 126 the left ball covers rows 162 to 177 and the right one 22 to 37; at frame
        // 255 they cover 36 to 51 and 148 to 163. All are clear of the band.
        for (auto& b : balls)
          ASSERT_FALSE(meets_band(area_of(b))) << "slot " << b.slot << " at frame " << frame;
      }
      // Stepping comes after the checks, so frame 0 is seen at the starting places.
      step_sweeps(frame);
    }
    reverse_cycle_sweeps();
  }
  // After 512 frames the sweeps are back at their start, direction included, so the motion can
  // repeat without drifting.
  EXPECT_EQ(bottom_sweep.current, 0);
  EXPECT_EQ(bottom_sweep.previous, -1);
  EXPECT_EQ(top_sweep.current, 320);
  EXPECT_EQ(top_sweep.previous, 321);
  EXPECT_EQ(side_sweep.current, 0);
  EXPECT_EQ(side_sweep.previous, -1);
}

TEST(BallMotion, DrawsTheFourBallsAtTheirPlacesAndNeverUsesSlotTwo) {
  start_sweeps();
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  draw_balls(bounce_for(10));
  for (auto& b : ball_places(bounce_for(10))) {
    ASSERT_NE(sprite_slots[b.slot], nullptr);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        // The pixels start after two bytes, row by row. A value of 0xFF isn't drawn, so the
        // cleared buffer's 0 must still show there.
        uint8_t p = ball_image[2 + r * 16 + c];
        ASSERT_EQ(frame_buffer[(b.y + r) * 320 + b.x + c], p == 0xFF ? 0 : p) << "slot " << b.slot;
      }
  }
  EXPECT_EQ(sprite_slots[2], nullptr);
}
}  // namespace
