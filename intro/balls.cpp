#include "balls.h"

#include "assets/ball.h"
#include "assets/sine_table.h"
#include "display/screen.h"
#include "display/sprites.h"
#include "show_state.h"

int16_t rot_x;
int16_t rot_y;

void rotate_point(int16_t, int16_t, int16_t) {}  // TODO
int16_t bounce_for(int16_t) { return 0; }        // TODO
void set_ball_shades() {}                        // TODO
void draw_balls(int16_t) {}                      // TODO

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
