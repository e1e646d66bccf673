#include "platform/headless/headless_virtual_machine.h"

#include <functional>
#include <set>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"

namespace {
// The virtual clock, the keys of the script, and who watches them.
struct virtual_machine_state {
  long retraces = 0;
  long keys_waiting = 0;
  std::multiset<long> scheduled_keys;  // a key after each retrace n, one per entry
  std::vector<headless_retrace_observer> retrace_observers;
  std::vector<std::function<void(int)>> exit_observers;
};
virtual_machine_state state;

void deliver_keys_due() {
  while (!state.scheduled_keys.empty() && *state.scheduled_keys.begin() <= state.retraces) {
    state.scheduled_keys.erase(state.scheduled_keys.begin());
    ++state.keys_waiting;
  }
}

// The sound and the timer ticks catch up with the clock.
void run_sound_until_now() { headless_sound_run_until(headless_retrace_moment(state.retraces)); }
}  // namespace

void headless_schedule_key(long after_retrace) {
  state.scheduled_keys.insert(after_retrace);
  deliver_keys_due();
}

long headless_retrace_count() { return state.retraces; }
long headless_keys_pending_arrival() { return static_cast<long>(state.scheduled_keys.size()); }

void headless_on_retrace(headless_retrace_observer observer) {
  state.retrace_observers.push_back(std::move(observer));
}

void headless_on_exit(std::function<void(int)> observer) {
  state.exit_observers.push_back(std::move(observer));
}

void virtual_machine_retrace(const uint8_t* memory, const uint8_t* colours) {
  ++state.retraces;
  run_sound_until_now();
  for (auto& observer : state.retrace_observers) observer(state.retraces, memory, colours);
  deliver_keys_due();
}

bool virtual_machine_key_waiting() { return state.keys_waiting > 0; }

bool virtual_machine_take_key() {
  if (state.keys_waiting == 0) return false;
  --state.keys_waiting;
  return true;
}

void virtual_machine_exit(int status) {
  run_sound_until_now();
  // As a sound card plays out its last samples after the program: the ramp
  // that takes the stop's click off.
  headless_sound_play_out();
  for (auto& observer : state.exit_observers) observer(status);
}
