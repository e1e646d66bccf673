#pragma once
// The stop signals of a tool that writes outputs. Interrupt, termination,
// hang-up and quit only raise a flag; the run acts on it where it can stop
// cleanly (act_on_stop_signal in run_outputs.h). A signal that was ignored
// when the tool started (under nohup, in a background job) stays ignored. A
// broken pipe and a file grown past its limit become write errors instead,
// which end the run with their reason.
#include <signal.h>

void catch_stop_signals();

// The stop signal that has come, or 0.
int stop_signal_arrived();

// Ends the process by signal `number`, as if it had not been caught.
[[noreturn]] void end_by_signal(int number);

// The stop signals caught, to hold while the outputs move into place.
sigset_t stop_signal_set();

// The signals a child process is to get back at their defaults: those this
// tool ignores for itself, where they were not ignored when it started.
sigset_t signals_to_reset_in_children();
