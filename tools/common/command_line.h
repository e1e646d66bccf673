#pragma once
// What the tools' command lines have in common beyond option_error: the exit
// statuses their manuals list, the version line, what getopt_long finds wrong,
// and "-" for a standard stream.
#include <getopt.h>

#include <string>
#include <string_view>

// A tool that did its work ends with 0; on any error, having said why in one
// line on standard error, with 2. (The recorder ends with the show's own
// status when the show has run.)
inline constexpr int tool_done = 0;
inline constexpr int tool_failed = 2;

// --help: the text on standard output, then the end with tool_done, or
// with tool_failed and the reason if it could not be written.
[[noreturn]] void print_help_and_exit(const char* program, const char* help);

// --version: "<program> (<package>) <version>" on standard output, as GNU
// tools print it, then the end as for --help.
[[noreturn]] void print_version_and_exit(const char* program);

// "<program>: <problem>" as one line on standard error, a control character
// in it (from a file's name, a value given) shown quoted, so that no name can
// move the terminal's cursor or colour what follows.
void report_tool_problem(const char* program, const std::string& problem);

// Takes an option's file name into `path`; an empty one is refused with a
// line naming the option. Returns false then.
bool take_file_name(const char* program, const char* option, const char* value, std::string& path);

// Reports what getopt_long found wrong with the option just read: one it does
// not know, or one without its value. `code` is what getopt_long returned
// ('?' or ':'); the option string must begin with ':', and long options that
// have no one-letter form must have values from 256 on; `options` is the
// table given to getopt_long. Returns false.
bool complain_about_option(const char* program, int code, char** argv, const option* options);

// "-" as a file name means standard output (or standard input, for something read).
inline bool is_standard_stream(std::string_view name) { return name == "-"; }
