#pragma once
// Console output and the end of the process.

// Writes text to standard output as it stands. A closed or broken output is ignored.
void console_write(const char* text);

// Flushes what the machine still holds and ends the process with this status.
[[noreturn]] void process_exit(int status);
