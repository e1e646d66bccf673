// Requests to stop: the stop signals, SIGINT and SIGTERM, and closing the
// window. The first counts as a key press that never runs out; a second one
// ends the process at once. And the end itself: once the show is asked to
// stop, or the process begins to end, it is gone within a limit, whatever
// its threads are held in then (a display that stopped answering, a sound
// sink that stopped taking data, a library's exit()).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/posix/posix_signals.h"

namespace {
// How many requests to stop have come in, from the handler or the window;
// whether the process has begun to end; and how it ends at its limit.
struct stop_state {
  std::atomic<int> requests{0};
  std::atomic<bool> ending{false};
  std::atomic<int> at_limit{0};  // an exit status, or minus the signal to end by
  bool exit_watched = false;
};
stop_state state;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handlers count on it");

// The handlers end the process themselves, whatever the show's thread is
// doing then, so they touch only lock-free state and call only
// async-signal-safe functions.
void end_at_limit(int) {
  int how = state.at_limit.load();
  if (how < 0) end_by_signal(-how);
  _exit(how);
}

void end_within(std::chrono::seconds limit, int how) {
  state.at_limit.store(how);
  set_signal_handler(SIGALRM, end_at_limit, 0);
  alarm(static_cast<unsigned>(limit.count()));
}

// Once the process is ending there is nothing left to stop but the process.
void note_signal(int number) {
  if (state.ending.load() || state.requests.fetch_add(1) > 0) end_by_signal(number);
  end_within(stop_limit, -number);
}

// exit() called from elsewhere than process_exit: Xlib calls it when the
// display goes away. The sound device is closed first, as process_exit does.
void end_at_exit() {
  begin_ending(1);
  close_sound_device();
}
}  // namespace

void catch_stop_signals() {
  for (int number : {SIGINT, SIGTERM})
    handle_signal_unless_ignored(number, note_signal, SA_RESTART);
  if (!state.exit_watched) std::atexit(end_at_exit);
  state.exit_watched = true;
}

void request_stop_from_window() {
  if (state.ending.load() || state.requests.fetch_add(1) > 0) _exit(1);
  end_within(stop_limit, 1);
}

bool stop_requested() { return state.requests.load() > 0; }

void begin_ending(int status) {
  if (state.ending.exchange(true)) return;
  end_within(device_limit, status);
}

void end_by_signal(int number) { die_of_signal(number); }
