#pragma once
// Everything one run of a tool writes, kept all or none: every output is
// finished and checked before the first one is moved into place, and a
// failure on the way (a write that fails, at once), or a stop signal, removes
// them all, so that after an error every old file is as it was.
#include <functional>
#include <string>

// Starts a run of `tool`, the name its messages begin with. From here on the
// first write into an output that fails ends the run with its reason.
void run_outputs_start(const char* tool);

// The steps of one output; one it does not need may be left empty. Outputs
// are finished and kept in the order they were added, abandoned latest first
// (an output may lean on one added before it), each at most once.
struct run_output {
  std::function<bool(std::string& problem)> finish;  // completes and checks it, or says why not
  std::function<bool(std::string& problem)> keep;    // moves it into place, or says why not
  std::function<void()> abandon;                     // removes what was begun
};
void run_output_add(run_output output);

// A file of the run, finished, kept and abandoned as itself; it must stay
// where it is until the run ends.
class output_file;
void run_output_add_file(output_file& file);

// Finishes every output, then keeps every one, with the stop signals held
// meanwhile so that none comes between two renames. On a failure, ends the
// run as run_fail does.
void run_outputs_keep();

// "<tool>: <problem>" as one line on standard error, the progress line taken
// away first so that the two do not run together; a control character in it
// (from an encoder, a file's name) is shown quoted.
void report_run_problem(const std::string& problem);

// Removes every output not kept yet.
void run_outputs_abandon();

// If a stop signal came: removes the run's outputs, says "<tool>: stopped by
// a signal; no output was kept", and ends by that same signal. Else returns.
// The tool calls it where it can stop cleanly: after every write into an
// output (through the outputs' interruption hook), while it waits for
// something, at each step of its run. A write that failed where the system
// could not say so at once (output_files_check_writes) ends the run here.
void act_on_stop_signal();

// Removes every output not kept yet and ends the process with `status`.
[[noreturn]] void run_outputs_abandon_and_exit(int status);

// Says the problem, removes every output not kept yet and ends with tool_failed.
[[noreturn]] void run_fail(const std::string& problem);
