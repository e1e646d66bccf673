#pragma once
// The stop signals of a tool that writes outputs. Interrupt, termination,
// hang-up and quit only raise a flag; the run acts on it where it can stop
// cleanly (act_on_stop_signal in run_outputs.h). A signal that was ignored
// when the tool started (under nohup, in a background job) stays ignored. A
// broken pipe and a file grown past its limit become write errors instead,
// which end the run with their reason. On Windows the stop signals are the
// console's events (Ctrl+C, Ctrl+Break, its window closed, logging off,
// shutting down), in stop_signals_windows.cpp beside the POSIX file.
#include <signal.h>

void catch_stop_signals();

// The stop signal that has come, or 0.
int stop_signal_arrived();

// Ends the process by signal `number`, as if it had not been caught.
[[noreturn]] void end_by_signal(int number);

// Holds the stop signals while the outputs move into place, so that none
// comes between two renames; release lets a held one arrive.
void hold_stop_signals();
void release_stop_signals();
