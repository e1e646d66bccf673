#include "command_line.h"

#include <cstdio>
#include <string>

void print_version(const char* program) { std::printf("%s (%s) %s\n", program, TOOLS_PACKAGE, TOOLS_VERSION); }

bool complain(const char* program, std::string_view what, std::string_view value) {
  std::fprintf(stderr, "%s: %.*s: %.*s (see --help)\n", program, static_cast<int>(what.size()),
               what.data(), static_cast<int>(value.size()), value.data());
  return false;
}

bool complain_about_option(const char* program, int code, char** argv) {
  // A one-letter option may sit inside a group ("-xh"), so it is named by
  // itself; a long one is the argument just passed over.
  std::string given = optopt > 0 && optopt < 256 ? std::string("-") + char(optopt) : argv[optind - 1];
  return complain(program, code == ':' ? "missing value after" : "unknown option", given);
}
