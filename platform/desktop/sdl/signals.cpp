// Requests to stop: the stop signals, SIGINT and SIGTERM, and closing the
// window. The first counts as a key press that never runs out; a second one
// ends the process at once.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
// How many requests to stop have come in, from the handler or the window.
struct stop_state {
  std::atomic<int> requests{0};
};
stop_state state;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler counts on it");

// The handler ends the process itself, whatever the show's thread is doing
// then (it may be waiting for a sound device that never lets go), so it
// touches only a lock-free counter and calls only async-signal-safe functions.
void note_signal(int number) {
  if (state.requests.fetch_add(1) > 0) end_by_signal(number);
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

void request_stop_from_window() {
  if (state.requests.fetch_add(1) > 0) _exit(1);
}

bool stop_requested() { return state.requests.load() > 0; }

void end_by_signal(int number) {
  // Die of the signal itself, so that whoever sent it sees it did its work.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(number);
  _exit(128 + number);
}
