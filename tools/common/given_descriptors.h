#pragma once
// The open files a tool was started with, as the shell set them up. A
// standard descriptor that was closed is filled at once with the null device
// opened the wrong way round: no file the tool opens later takes its number
// (and with it what was meant for standard output), and anything written to
// it still fails with "Bad file descriptor", as it would have. On Windows a
// program is given its three standard handles only
// (given_descriptors_windows.cpp).
#include <sys/stat.h>

// Notes what was given and fills the closed standard descriptors. The first
// thing each tool does, before anything could open a file. (A program that
// does not call it gets what is open when it first asks.)
void take_given_descriptors();

// Whether `number` was open when the tool started; a standard descriptor
// that was closed was not, though its number is taken now.
bool was_given(int number);

// The descriptor that now holds what `number` was given as (standard output
// sits elsewhere once an output has taken it), or -1 if it was not given.
int given_descriptor_now(int number);

// A given descriptor, open for writing, whose file is `file` (by device and
// inode), or -1: the name of a file the shell already has open for the tool
// is written through that descriptor. Standard output is looked at first.
int given_descriptor_of(const struct stat& file);

// Standard output as it was given, for an output to write into. From then
// on, what the program prints to standard output goes to standard error
// instead, so that the output stays whole. -1 if it cannot be had.
int take_standard_output();
bool standard_output_taken();

// Where the program's own lines go now: standard output, or standard error
// once an output has taken standard output; and whether they can be written
// there (false where it was closed, or is open only for reading).
const char* console_stream_name();
bool console_stream_writable();

// Whether standard error is a terminal that a progress line can be drawn on
// (on Windows, a console, whose escapes for erasing a line are turned on,
// with the tool's UTF-8 as its code page, while the tool runs).
bool standard_error_is_a_terminal();
