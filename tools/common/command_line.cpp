#include "tools/common/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/common/option_error.h"
#include "tools/common/printable_text.h"

namespace {
// What was printed must have got there: a full disk or a closed standard
// output is an error, not a done job.
[[noreturn]] void exit_once_printed(const char* program) {
  bool written = !std::ferror(stdout);
  // Closed here, so that a file system that writes at the close says so too.
  if (std::fclose(stdout) == 0 && written) std::exit(tool_done);
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
               std::strerror(errno ? errno : EIO));
  std::_Exit(tool_failed);
}
}  // namespace

void print_help_and_exit(const char* program, const char* help) {
  errno = 0;
  std::fputs(help, stdout);
  exit_once_printed(program);
}

void print_version_and_exit(const char* program) {
  errno = 0;
  std::printf("%s (%s) %s\n", program, TOOLS_PACKAGE, TOOLS_VERSION);
  exit_once_printed(program);
}

void report_tool_problem(const char* program, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", program, with_controls_quoted(problem).c_str());
}

bool take_file_name(const char* program, const char* option, const char* value, std::string& path) {
  if (!*value)
    return option_error(program, (std::string(option) + " wants a file name, got").c_str(), "\"\"");
  path = value;
  return true;
}

namespace {
// The long option `given` ("--name" or "--name=value") names when getopt_long
// matched it to `code`, or nullptr when it is no such option.
const option* matched_long_option(const char* given, int code, const option* options) {
  if (std::strncmp(given, "--", 2) != 0) return nullptr;
  std::string_view name(given + 2);
  name = name.substr(0, name.find('='));
  for (; options->name; ++options)
    if (options->val == code && std::string_view(options->name).substr(0, name.size()) == name)
      return options;
  return nullptr;
}
}  // namespace

bool complain_about_option(const char* program, int code, char** argv, const option* options) {
  // A long option given a value it does not take comes back as '?' with
  // its own code, which for --help is a letter. Otherwise a one-letter
  // option may sit inside a group ("-xh"), so it is named by itself; a long
  // one is the argument just passed over.
  const char* current = argv[optind - 1];
  if (code == '?' && std::strchr(current, '=') && matched_long_option(current, optopt, options))
    return option_error(program, "this option takes no value", current);
  std::string given =
      optopt > 0 && optopt < 256 ? std::string("-") + static_cast<char>(optopt) : current;
  return option_error(program, code == ':' ? "missing value after" : "unknown option",
                      given.c_str());
}
