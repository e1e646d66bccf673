#include "tools/common/stop_signals_posix.h"
#include "tools/common/stop_signals.h"

#include "platform/posix/posix_signals.h"

namespace {
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int write_error_signals[] = {SIGPIPE, SIGXFSZ};

struct signal_state {
  volatile sig_atomic_t arrived = 0;  // the latest stop signal, or 0
  sigset_t caught;                    // the stop signals handled here
  sigset_t made_ignored;              // write-error signals ignored here, at their default before
  sigset_t before_held;               // the mask before hold_stop_signals
};
signal_state state;

void note_stop_signal(int number) { state.arrived = number; }
}  // namespace

void catch_stop_signals() {
  sigemptyset(&state.caught);
  sigemptyset(&state.made_ignored);
  // No restart: a blocked write returns and looks at the flag.
  for (int number : stop_signals) {
    if (handle_signal_unless_ignored(number, note_stop_signal, 0)) sigaddset(&state.caught, number);
  }
  for (int number : write_error_signals) {
    if (handle_signal_unless_ignored(number, SIG_IGN, 0)) sigaddset(&state.made_ignored, number);
  }
}

int stop_signal_arrived() { return state.arrived; }

void end_by_signal(int number) { die_of_signal(number); }

void hold_stop_signals() { sigprocmask(SIG_BLOCK, &state.caught, &state.before_held); }

void release_stop_signals() { sigprocmask(SIG_SETMASK, &state.before_held, nullptr); }

sigset_t signals_to_reset_in_children() { return state.made_ignored; }
