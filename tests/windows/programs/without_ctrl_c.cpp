// Starts a program with Ctrl+C turned off, as `start /b` does and programs
// that run others in the background do (the setting passes to a child), and
// ends with its status.
//   without-ctrl-c PROGRAM [ARGUMENT]...
#include <windows.h>

#include <cstdio>

namespace {
// The command line after this program's own name, as Windows parses it.
const wchar_t* rest_of_command_line() {
  const wchar_t* line = GetCommandLineW();
  bool quoted = false;
  for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
    if (*line == L'"') quoted = !quoted;
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}
}  // namespace

int main() {
  SetConsoleCtrlHandler(nullptr, TRUE);
  wchar_t command[32768];
  lstrcpynW(command, rest_of_command_line(), 32768);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    std::fprintf(stderr, "without-ctrl-c: cannot start it (error %lu)\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(started.hProcess, &status);
  return static_cast<int>(status);
}
