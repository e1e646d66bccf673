// The live page's sound. The chip is rendered by the page's audio worklet, on
// the sound output's own sample clock; here the timer ticks run, on that same
// clock and a little ahead of it, and every chip write goes to the worklet
// stamped with the sample it sounds from, so the tempo is sample-exact
// whatever the page's main thread is doing between retraces.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "platform/web/page_internal.h"
#include "platform/web/web_internal.h"

namespace {
// How far ahead of the output the ticks run: enough that a tick's writes reach
// the worklet before it plays their sample, also while the page is busy with
// its first frames and the output renders ahead in blocks of its own, and
// little enough that a fade starts close to the frame that asked for it (it
// starts at a tick, 55 ms apart, anyway). When the page wakes less
// often (a hidden tab is woken about once a second) the ticks run further
// ahead, so the music keeps its tempo while nobody watches.
constexpr int64_t lookahead_samples = 6144;                     // 128 ms
constexpr int64_t longest_lookahead = 2 * headless_sound_rate;  // 2 s
// The output plays only as far as the writes reach. What it knows of that
// reach stays at least this far ahead of where it must have got to: the
// writes and their reach go out only once the last reach sent comes that
// close, so that the page sends the worklet a message every 64 ms or so
// rather than at every wake-up (each costs the sound's thread a wake of its own).
constexpr int64_t least_reach_ahead = 3072;  // 64 ms

struct live_sound_state {
  bool started = false;
  bool with_chip = false;
  int64_t last_catch_up = 0;   // the output's clock then
  int64_t reach_sent = 0;      // how far the writes sent so far reach
  std::vector<int32_t> pairs;  // sample, register << 8 | value
};
live_sound_state state;

void send_pair(int word) {
  state.pairs.push_back(static_cast<int32_t>(headless_sound_samples_passed()));
  state.pairs.push_back(word);
}

void send_write(long, uint8_t reg, uint8_t value) { send_pair(reg << 8 | value); }

void send_ramp_down() { send_pair(web_chip_ramp_down_register << 8); }

void send_pending_writes(double reach) {
  web_page_send_chip_writes(state.pairs.data(), static_cast<int>(state.pairs.size() / 2), reach);
  state.pairs.clear();
}
}  // namespace

// The page makes its sound output at this rate before the show starts.
extern "C" EMSCRIPTEN_KEEPALIVE int web_sound_rate() { return headless_sound_rate; }

void web_live_sound_start() {
  state.started = true;
  state.with_chip = web_page_sound_available() != 0;
  if (!state.with_chip) {
    headless_sound_without_chip();
    return;
  }
  headless_on_chip_write(send_write);
  headless_on_chip_ramp_down(send_ramp_down);
}

void web_live_sound_catch_up() {
  if (!state.with_chip) return;
  int64_t played = std::max<int64_t>(0, static_cast<int64_t>(web_page_sound_clock()));
  int64_t since_last = played - state.last_catch_up;
  state.last_catch_up = played;
  int64_t ahead = std::clamp<int64_t>(2 * since_last, lookahead_samples, longest_lookahead);
  headless_sound_run_until({played + ahead, headless_sound_rate});
  if (state.reach_sent - played >= least_reach_ahead) return;
  state.reach_sent = headless_sound_samples_passed();
  send_pending_writes(static_cast<double>(state.reach_sent));
}

// No write comes after these, so the output may play on past them (the ramp
// down after the stop).
void web_live_sound_finish() {
  web_live_sound_catch_up();
  if (state.with_chip) send_pending_writes(std::numeric_limits<double>::infinity());
}
