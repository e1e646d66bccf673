#include "tools/common/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/common/option_error.h"

void print_help_and_exit(const char* help) {
  std::fputs(help, stdout);
  std::exit(tool_done);
}

void print_version_and_exit(const char* program) {
  std::printf("%s (%s) %s\n", program, TOOLS_PACKAGE, TOOLS_VERSION);
  std::exit(tool_done);
}

bool take_file_name(const char* program, const char* option, const char* value, std::string& path) {
  if (!*value) return option_error(program, (std::string(option) + " wants a file name, got").c_str(), "\"\"");
  path = value;
  return true;
}

bool complain_about_option(const char* program, int code, char** argv) {
  // A one-letter option may sit inside a group ("-xh"), so it is named by
  // itself; a long one is the argument just passed over.
  std::string given = optopt > 0 && optopt < 256 ? std::string("-") + char(optopt) : argv[optind - 1];
  return option_error(program, code == ':' ? "missing value after" : "unknown option", given.c_str());
}
