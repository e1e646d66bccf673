/*
 * Runs the show from start to finish and holds the counters its parts share. intro_main prepares
 * screen and palette, then frame_loop repeats 256-frame cycles until a key waits; closing takes
 * that key.
 */
#include "intro/intro.h"

#include "assets/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "intro/balls.h"
#include "intro/closing.h"
#include "intro/key_presses.h"
#include "intro/messages.h"
#include "intro/opening_static.h"
#include "intro/show_state.h"
#include "music/music_control.h"

int16_t frame_index = 0;
int16_t message_index = 1;
// Each pair's difference sets the starting direction: bottom_sweep steps from 0 to 1, top_sweep
// from 320 to 319.
sweep bottom_sweep = {0, -1};
sweep top_sweep = {320, 321};
sweep side_sweep = {0, -1};

namespace {
void clear_screen_by_columns() {
  for (int16_t x = 0; x < screen_width; ++x)
    for (int16_t y = 0; y < screen_height; ++y) put_pixel(0, x, y);
}

void clear_band() {
  for (int16_t r = 0; r < glyph_height; ++r)
    for (int16_t x = 0; x < screen_width; ++x) put_pixel(0, x, static_cast<int16_t>(band_top + r));
}

void run_frame() {
  if (frame_index == 0 || frame_index == 127) line_change();
  cross_fade_step();
  upload_palette();
  int16_t bounce = bounce_for(frame_index);
  wait_retrace();
  draw_balls(bounce);
  step_sweeps(frame_index);
}

// One cycle of 256 frames; a waiting key ends it before the next frame's work.
void run_cycle() {
  for (frame_index = 0; frame_index < frames_per_cycle; ++frame_index) {
    // The key stays waiting, so frame_loop's own test then ends the loop too.
    if (key_waiting()) return;
    run_frame();
  }
}

void frame_loop() {
  while (!key_waiting()) {
    run_cycle();
    reverse_cycle_sweeps();
  }
}
}  // namespace

void start_graphics() {
  set_video_mode(0x13);
  music_start();
}

void intro_main() {
  start_graphics();
  opening_static();
  clear_screen_by_columns();
  show_picture();
  // Text is added to the pixels beneath it, so the band must be 0 before the first line.
  clear_band();
  set_message_colours();
  set_ball_shades();
  upload_palette();
  frame_loop();
  closing();
}
