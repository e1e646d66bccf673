// The chip as the page's audio worklet plays it: a module of its own, with no
// show in it, so the worklet can render without waiting on the page.
#include <emscripten/emscripten.h>

#include "platform/opl_emulator.h"

namespace {
constexpr int block = 128;  // one render quantum of Web Audio

// The chip, and the buffer the worklet reads each quantum from.
struct chip_worklet_state {
  opl_emulator* chip = nullptr;
  int16_t samples[block];
};
chip_worklet_state state;
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_chip_reset(int rate) {
  if (state.chip) opl_emulator_destroy(state.chip);
  state.chip = opl_emulator_create(rate);
}

EMSCRIPTEN_KEEPALIVE void web_chip_write(int reg, int value) {
  opl_emulator_write(state.chip, static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
}

// Renders up to one quantum into the buffer and returns where it is.
EMSCRIPTEN_KEEPALIVE const int16_t* web_chip_render(int count) {
  opl_emulator_render(state.chip, state.samples, count < block ? count : block);
  return state.samples;
}
}
