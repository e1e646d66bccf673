#pragma once
// Everything the recorder has begun to write, and the ways out that throw it
// all away: a failure, the --limit stop, or a stop signal. Nothing
// half-written is left behind by any of them.
#include <functional>

// Registers how to remove one output that is not complete yet. Each runs once.
void on_abandon(std::function<void()> undo);

// Removes every output not yet complete and ends the process with status.
[[noreturn]] void abandon_outputs_and_exit(int status);

// Interrupt, termination and hang-up only raise a flag here; the recorder acts
// on it at the next retrace or inside a blocked write or wait, where it can
// stop the encoder and remove its outputs, and then ends by that same signal.
// A broken pipe becomes a write error instead of a signal.
void catch_stop_signals();

// If a stop signal came: abandons everything and ends by it. Else returns.
void act_on_stop_signal();
