// The chip as the page's audio worklet plays it: a module of its own, with no
// show in it, so the worklet can render without waiting on the page.
#include <emscripten/emscripten.h>

#include "platform/opl_emulator.h"

namespace {
constexpr int block = 128;  // one render quantum of Web Audio
opl_emulator* chip = nullptr;
int16_t samples[block];
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void web_chip_reset(int rate) {
  if (chip) opl_emulator_destroy(chip);
  chip = opl_emulator_create(rate);
}

EMSCRIPTEN_KEEPALIVE void web_chip_write(int reg, int value) {
  opl_emulator_write(chip, static_cast<uint8_t>(reg), static_cast<uint8_t>(value));
}

// Renders up to one quantum into the buffer and returns where it is.
EMSCRIPTEN_KEEPALIVE const int16_t* web_chip_render(int count) {
  opl_emulator_render(chip, samples, count < block ? count : block);
  return samples;
}
}
