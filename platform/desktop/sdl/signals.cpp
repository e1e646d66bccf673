#include <signal.h>

#include <atomic>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
std::atomic<int> signals_arrived{0};
volatile sig_atomic_t latest_signal = 0;
int signals_taken = 0;

void note_signal(int number) {
  latest_signal = number;
  signals_arrived.fetch_add(1);
}
}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int take_stop_signal() {
  if (signals_arrived.load() == signals_taken) return 0;
  ++signals_taken;
  return latest_signal;
}
