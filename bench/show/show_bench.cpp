#include <benchmark/benchmark.h>

#include "display/picture.h"
#include "display/screen.h"
#include "intro/balls.h"
#include "intro/messages.h"
#include "intro/opening_static.h"
#include "intro/show_state.h"

namespace {
// One of the static's 113 frames: 4267 noise values spread over 64000 pixels.
void static_fill(benchmark::State& state) {
  for (auto _ : state) {
    fill_noise_frame();
    benchmark::DoNotOptimize(frame_buffer[63999]);
  }
  state.SetBytesProcessed(state.iterations() * frame_buffer_size);
}
BENCHMARK(static_fill);

// A frame of the loop as the driver runs it, less the retrace wait: the palette
// steps and upload, the bounce, the four ball draws and the sweeps. The cycle
// goes round, so its two line changes are in the average.
void loop_frame(benchmark::State& state) {
  show_picture();
  set_message_colours();
  set_ball_shades();
  upload_palette();
  for (auto _ : state) {
    if (frame_index == 0 || frame_index == 127) line_change();
    cross_fade_step();
    upload_palette();
    int16_t bounce = bounce_for(frame_index);
    draw_balls(bounce);
    step_sweeps(frame_index);
    if (++frame_index == frames_per_cycle) {
      frame_index = 0;
      reverse_cycle_sweeps();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(loop_frame);
}  // namespace
