#pragma once
// The stop signals of a tool that writes outputs. Interrupt, termination,
// hang-up and quit only raise a flag; the tool acts on it where it can stop
// cleanly (after every write into an output, while it waits for something,
// at each step of its run): every output begun is removed, "<tool>: stopped
// by a signal; no output was kept" is said, and the process ends by that same
// signal. A signal that was ignored when the tool started (under nohup, in a
// background job) stays ignored. A broken pipe and a file grown past its
// limit become write errors instead, which end the run with their reason.
#include <signal.h>

void catch_stop_signals();

// If a stop signal came: removes the run's outputs, says so, and ends by it.
// Else returns.
void act_on_stop_signal();

// The stop signals caught, to hold while the outputs move into place.
sigset_t stop_signal_set();

// The signals a child process is to get back at their defaults: those this
// tool ignores for itself, where they were not ignored when it started.
sigset_t signals_to_reset_in_children();
