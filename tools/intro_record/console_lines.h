#pragma once
// The show's closing lines, which the recorder writes out itself: where the
// show prints them (standard output, or standard error once an output has
// taken standard output), each write checked as an output's is.
#include <string>

// False, saying why, where they cannot be written: found before the show
// runs, not after it.
bool console_lines_writable(std::string& problem);

// From here on the show's console text goes out this way; a write that
// fails ends the run, with its reason, as for any output.
void write_console_lines();

// At the end: closes where they went, as the last write's check (a file
// system may report a failed write only then). False, saying why, if that fails.
bool console_lines_closed(std::string& problem);
