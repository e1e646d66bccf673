#include "tools/common/option_error.h"

#include <string>

#include "tools/common/command_line.h"

bool option_error(const char* tool, const char* what, const char* value) {
  report_tool_problem(tool, std::string(what) + ": " + value + " (see --help)");
  return false;
}
