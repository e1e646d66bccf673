#pragma once
// A command-line argument a tool cannot take: one line on standard error,
// "<tool>: <what>: <value> (see --help)". Returns false, for the parser to pass on.
bool option_error(const char* tool, const char* what, const char* value);
