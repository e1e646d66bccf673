#pragma once
// What the stop signals are on a POSIX system alone, for starting a child
// there (Windows hands a child no signal's disposition).
#include <signal.h>

// The signals a child process is to get back at their defaults: those this
// tool ignores for itself, where they were not ignored when it started.
sigset_t signals_to_reset_in_children();
