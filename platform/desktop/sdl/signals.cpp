#include <signal.h>

#include <atomic>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
// Stop signals noted by the handler (only these two are touched there) and those handled since.
struct signal_state {
  std::atomic<int> signals_arrived{0};
  volatile sig_atomic_t latest_signal = 0;
  int signals_taken = 0;
};
signal_state state;

void note_signal(int number) {
  state.latest_signal = number;
  state.signals_arrived.fetch_add(1);
}
}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // One ignored when the show started (a background job of a script) stays ignored.
  for (int number : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

int take_stop_signal() {
  if (state.signals_arrived.load() == state.signals_taken) return 0;
  ++state.signals_taken;
  return state.latest_signal;
}
