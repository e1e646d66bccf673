#pragma once
#include <array>
#include <cstdint>

extern int16_t rot_x;
extern int16_t rot_y;

// Rotates (x, y) by the angle of sine_table[k], in 16-bit arithmetic.
void rotate_point(int16_t x, int16_t y, int16_t k);

// How far the balls stand off their edges in this frame, 0..64.
int16_t bounce_for(int16_t frame);

// Palette entries 15 to 22, the ball's eight shades.
void set_ball_shades();

struct ball_place {
  int16_t slot;
  int16_t x;
  int16_t y;
};
inline constexpr int ball_count = 4;

// Where the four balls go this frame, from bounce and the sweeps' current
// values, in drawing order: top, bottom, left, right (slots 1, 0, 3, 4).
std::array<ball_place, ball_count> ball_places(int16_t bounce);

// The four balls at their places for this frame, in slot order 1, 0, 3, 4.
void draw_balls(int16_t bounce);

// The sweeps' steps after the ball draws, with side_sweep turning on frames 127 and 255.
void step_sweeps(int16_t frame);

// After every cycle: the two sideways sweeps turn.
void reverse_cycle_sweeps();
