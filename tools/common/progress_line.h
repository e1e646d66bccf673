#pragma once
// A progress line on standard error, redrawn in place at most four times a
// second: how much is done of how much, the speed as a multiple of real time
// and the time left. Only where standard error is a terminal that no output
// is written into; elsewhere each call does nothing.

// Starts the line. `verb` and `unit` name the work ("recording", "frames");
// each unit lasts `unit_seconds` of the sound or show being made. `total` is
// the units the work will take, or 0 when that is not known.
void progress_start(const char* verb, const char* unit, double unit_seconds, long total);

// Redraws the line for `done` units, unless it was drawn less than 250 ms ago.
void progress_update(long done);

// Takes the line away, so that what is printed next starts on a clean line.
// Later updates draw it again.
void progress_clear();

// Takes it away for good: later updates draw nothing.
void progress_finish();
