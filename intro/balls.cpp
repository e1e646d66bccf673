#include "intro/balls.h"

#include "assets/ball.h"
#include "assets/sine_table.h"
#include "display/screen.h"
#include "display/sprites.h"
#include "intro/show_state.h"

int16_t rot_x;
int16_t rot_y;

namespace {
// A 16-bit multiplication: the product keeps its low 16 bits, as the bounce's
// arithmetic is signed 16-bit throughout.
int16_t product16(int16_t a, int16_t b) { return static_cast<int16_t>(a * b); }

// The ball's size taken off the screen's: where a ball touches the far edge.
constexpr int16_t bottom_edge_y = screen_height - ball_side;
constexpr int16_t right_edge_x = screen_width - ball_side;

constexpr int first_shade = 15;
constexpr int last_shade = 22;
constexpr uint8_t shade_step = 3;
}  // namespace

void rotate_point(int16_t x, int16_t y, int16_t k) {
  const sine_pair& angle = sine_table[k];
  auto difference = static_cast<int16_t>(product16(x, angle.s) - product16(y, angle.c));
  auto sum = static_cast<int16_t>(product16(x, angle.c) + product16(y, angle.s));
  rot_x = static_cast<int16_t>(difference >> 8);  // arithmetic: toward minus infinity
  rot_y = static_cast<int16_t>(sum >> 8);
}

int16_t bounce_for(int16_t frame) {
  rotate_point(64, 0, frame);
  return static_cast<int16_t>(rot_x < 0 ? -rot_x : rot_x);
}

void set_ball_shades() {
  uint8_t* lightest = &palette[3 * first_shade];
  lightest[0] = 49;
  lightest[1] = 29;
  lightest[2] = 9;
  // Each shade is 3 darker than the one before; a component below 3 leaves
  // the next one as the picture's palette had it.
  for (int e = first_shade; e < last_shade; ++e)
    for (int c = 0; c < 3; ++c) {
      uint8_t component = palette[3 * e + c];
      if (component >= shade_step)
        palette[3 * (e + 1) + c] = static_cast<uint8_t>(component - shade_step);
    }
}

std::array<ball_place, ball_count> ball_places(int16_t bounce) {
  return {{
      {1, static_cast<int16_t>(top_sweep.current - 38), bounce},
      {0, static_cast<int16_t>(bottom_sweep.current + 22),
       static_cast<int16_t>(bottom_edge_y - bounce)},
      {3, bounce, static_cast<int16_t>(side_sweep.current + 36)},
      {4, static_cast<int16_t>(right_edge_x - bounce),
       static_cast<int16_t>(148 - side_sweep.current)},
  }};
}

void draw_balls(int16_t bounce) {
  for (const ball_place& ball : ball_places(bounce))
    sm_graphics_put(ball.x, ball.y, ball.slot, ball_image);
}

void step_sweeps(int16_t frame) {
  step(bottom_sweep);
  step(top_sweep);
  step(side_sweep);
  if (frame == 127 || frame == 255) reverse(side_sweep);
}

void reverse_cycle_sweeps() {
  reverse(bottom_sweep);
  reverse(top_sweep);
}
