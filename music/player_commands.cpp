#include "music/player_commands.h"

#include <atomic>

#include "music/hsc_engine.h"
#include "platform/fm_chip.h"
#include "platform/timer_tick.h"

namespace {

// Touched by the tick only while attached; the commands change it only while detached.
hsc_playback playback;
// The one thing the program hands the running tick.
std::atomic<bool> fade_requested{false};
// Whether the tick is attached. Set before attaching and cleared after
// detaching, so the tick only ever reads it as true.
bool playing = false;

}  // namespace

bool player_detect(uint16_t) { return fm_chip_detect(); }

void player_start(const uint8_t* module, int16_t, int16_t) {
  player_stop();
  fade_requested.store(false);
  hsc_start(playback, module, fm_chip_write);
  playing = true;
  timer_tick_attach(player_tick);
}

void player_fade() { fade_requested.store(true); }

void player_stop() {
  if (!playing) return;
  timer_tick_detach();
  playing = false;
  // The silence would cut the sound off mid-wave, a click: the output ramps
  // it down first, and the chip goes silent as the ramp ends.
  fm_chip_ramp_down();
  hsc_silence(fm_chip_write);
}

void player_tick() {
  if (!playing) return;  // stopped, or never started: nothing to play
  if (fade_requested.load()) hsc_fade(playback);
  hsc_tick(playback);
}
