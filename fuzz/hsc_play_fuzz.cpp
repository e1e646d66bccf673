// Any block of bytes either is refused by the module check or plays for
// thousands of ticks, with a fade, without reading outside itself.
#include <cstddef>
#include <cstdint>

#include "music/hsc_engine.h"
#include "music/hsc_module.h"

namespace {

uint8_t chip[256];
void write_to_chip(uint8_t reg, uint8_t value) { chip[reg] = value; }

void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (hsc_module_fault(data, size) != nullptr) return 0;
  hsc_playback playback;
  hsc_start(playback, data, write_to_chip);
  int fade_at = data[size - 1] * 8;
  for (int tick = 0; tick < 3000; ++tick) {
    if (tick == fade_at || tick == fade_at + 40) hsc_fade(playback);
    hsc_tick(playback);
    require(playback.position < hsc_order_length && playback.row < 64);
    require(playback.speed >= 1 && playback.speed <= 16 && playback.tick_counter >= 1);
    require(playback.fade_level <= 63);
  }
  hsc_silence(write_to_chip);
  return 0;
}
