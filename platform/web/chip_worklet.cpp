// The chip as the page's audio worklet plays it: a module of its own, with no
// show in it, so the worklet can render without waiting on the page.
#include <emscripten/emscripten.h>

#include "platform/chip_output.h"
#include "platform/web/page_internal.h"

namespace {
constexpr int block = 128;  // one render quantum of Web Audio

// The chip, and the buffer the worklet reads each quantum from.
struct chip_worklet_state {
  chip_output* chip = nullptr;
  int16_t samples[block];
};
chip_worklet_state state;
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_chip_reset(int rate) {
  chip_output_destroy(state.chip);
  state.chip = chip_output_create(rate);
}

// A write, or with the one register the chip lacks the ramp down before a stop.
EMSCRIPTEN_KEEPALIVE void web_chip_write(int reg, int value) {
  if (reg == web_chip_ramp_down_register)
    chip_output_ramp_down(state.chip);
  else
    chip_output_write(state.chip, static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
}

// Samples the ramp a stop began still has to play; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int web_chip_ramp_left() { return chip_output_ramp_left(state.chip); }

// Renders up to one quantum into the buffer and returns where it is.
EMSCRIPTEN_KEEPALIVE const int16_t* web_chip_render(int count) {
  chip_output_render(state.chip, state.samples, count < block ? count : block);
  return state.samples;
}
}
