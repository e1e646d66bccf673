#pragma once
// A progress line on standard error while the show is recorded: frames done,
// speed as a multiple of real time, and time left. Shown only where standard
// error is a terminal.
#include <vector>

// How many retrace waits the show makes with these scripted keys, or 0 if no
// key ends it (then the --limit stop does). The opening static takes the first
// key that comes while it runs; the next ends the frame loop, and the closing
// adds its fade.
long expected_show_retraces(std::vector<long> keys);

// Starts the line if standard error is a terminal.
void start_progress(long expected_retraces);

// Prints "intro-record: " and the message as one line, clearing the progress
// line first so the two do not run together (report_run_problem).
void report_problem(const char* format, ...) __attribute__((format(printf, 1, 2)));
