#pragma once
// What a program on a POSIX system does with the signals it is sent, the same
// for the desktop machine and the tools (each has files of its own for
// Windows, which has no signals of this kind).
#include <signal.h>

// Sets `handler` (or SIG_IGN, SIG_DFL) for signal `number`, with sigaction's
// `flags` and no other signal blocked while it runs. Async-signal-safe.
void set_signal_handler(int number, void (*handler)(int), int flags);

// The same unless the signal is ignored already: one ignored when the
// program started (under nohup, in a background job of a script) was meant
// so by whoever started it, and stays ignored. False when it was left so.
bool handle_signal_unless_ignored(int number, void (*handler)(int), int flags);

// Ends the process by signal `number` as if it had never been caught, so
// that whoever sent it sees it did its work: the signal's default action,
// unblocked, raised; exit status 128 + `number` where that action does not
// end the process. Async-signal-safe: a signal handler may call it.
[[noreturn]] void die_of_signal(int number);
