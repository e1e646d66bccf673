#include "tools/hsc_render/one_pass.h"

#include "music/hsc_engine.h"
#include "music/hsc_module.h"

namespace {
void no_chip(uint8_t, uint8_t) {}
}  // namespace

long one_pass_ticks(const uint8_t* module) {
  static_assert(hsc_order_length <= 64);
  bool played[64][64] = {};  // by position, then row
  hsc_playback playback{};
  hsc_start(playback, module, no_chip);
  for (long tick = 1;; ++tick) {
    if (playback.tick_counter == 1) {  // this tick plays a row
      bool& seen = played[playback.position][playback.row];
      if (seen) return tick - 1;
      seen = true;
    }
    hsc_tick(playback);
  }
}
