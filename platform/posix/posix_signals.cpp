#include "platform/posix/posix_signals.h"

#include <unistd.h>

void set_signal_handler(int number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(number, &action, nullptr);
}

bool handle_signal_unless_ignored(int number, void (*handler)(int), int flags) {
  struct sigaction current {};
  if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return false;
  set_signal_handler(number, handler, flags);
  return true;
}

void die_of_signal(int number) {
  set_signal_handler(number, SIG_DFL, 0);
  // Called from the signal's own handler, the signal is blocked until it returns.
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(number);
  _exit(128 + number);
}
