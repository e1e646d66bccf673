#include "platform/headless/virtual_machine.h"

#include <functional>
#include <map>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/sound_clock.h"

namespace {
long retraces = 0;
long keys_waiting = 0;
std::multimap<long, int> scheduled_keys;  // after retrace n -> one key
std::vector<headless_retrace_observer> retrace_observers;
std::vector<std::function<void(int)>> exit_observers;

void deliver_keys_due() {
  while (!scheduled_keys.empty() && scheduled_keys.begin()->first <= retraces) {
    scheduled_keys.erase(scheduled_keys.begin());
    ++keys_waiting;
  }
}
}  // namespace

void headless_schedule_key(long after_retrace) {
  scheduled_keys.emplace(after_retrace, 0);
  deliver_keys_due();
}

long headless_retrace_count() { return retraces; }
long headless_keys_pending_arrival() { return static_cast<long>(scheduled_keys.size()); }

void headless_on_retrace(headless_retrace_observer observer) {
  retrace_observers.push_back(std::move(observer));
}

void headless_on_exit(std::function<void(int)> observer) {
  exit_observers.push_back(std::move(observer));
}

void virtual_machine_retrace(const uint8_t* memory, const uint8_t* colours) {
  ++retraces;
  headless_sound_run_until_retrace(retraces);
  for (auto& observer : retrace_observers) observer(retraces, memory, colours);
  deliver_keys_due();
}

bool virtual_machine_key_waiting() { return keys_waiting > 0; }

bool virtual_machine_take_key() {
  if (keys_waiting == 0) return false;
  --keys_waiting;
  return true;
}

void virtual_machine_exit(int status) {
  headless_sound_finish();
  for (auto& observer : exit_observers) observer(status);
}
