// The console on Windows. The show is built twice, the same program for
// either of Windows' kinds of program (intro/CMakeLists.txt):
// walruses-intro.exe, which Windows starts without a console, for the
// desktop, and walruses-intro.com, which cmd and PowerShell pick for the
// command "walruses-intro" and wait for, for consoles. Either writes the
// closing lines where it was started from: into standard output when it was
// handed one (a console, a pipe, a file), else into the console of the
// program that started it. Where there is none (started from Explorer, or
// given a console of its own that nobody would read), the lines are shown in
// the window on the PC's text screen.
#include <windows.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/desktop/sdl/text_screen_internal.h"
#include "platform/heap.h"

namespace {
// Where the closing lines go.
struct console_state {
  bool found = false;
  HANDLE output = nullptr;     // null: on the text screen
  bool is_console = false;     // a console's screen, written in UTF-16
  bool attached_late = false;  // a console the shell prints its prompt into meanwhile
  std::string text_screen;     // the lines, when they go on the text screen
};
console_state state;

bool usable(HANDLE handle) {
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool is_console(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// A console that Windows made for this program alone: the console build
// started from Explorer. Nobody reads it, so it is hidden.
bool console_of_its_own() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void find_console() {
  if (state.found) return;
  state.found = true;
  HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
  if (usable(given) && is_console(given) && console_of_its_own()) {
    ShowWindow(GetConsoleWindow(), SW_HIDE);
    return;
  }
  if (usable(given)) {
    state.output = given;
  } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // The desktop build typed at a prompt: the shell did not wait, but its
    // console is still the one it was started from.
    state.output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    state.attached_late = usable(state.output);
  }
  if (!usable(state.output)) state.output = nullptr;
  state.is_console = state.output && is_console(state.output);
}

std::wstring wide_text(const std::string& text) {
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

void write_to_console(const std::string& text) {
  std::wstring wide = wide_text(text);
  DWORD written;
  WriteConsoleW(state.output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// A file or a pipe gets Windows' line ends.
void write_to_file(const std::string& text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  DWORD written;
  WriteFile(state.output, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}
}  // namespace

// Written where the show was started from, if anyone can read it there;
// else (from Explorer, or a console of its own that nobody sees) in a
// message box, so that a double-click that fails says why.
void tell_why_the_show_cannot_run(const std::string& line) {
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written;
  if (usable(errors) && !is_console(errors)) {
    WriteFile(errors, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  if (usable(errors) && !console_of_its_own()) {
    std::wstring wide = wide_text(line);
    WriteConsoleW(errors, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::string shown = line;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  MessageBoxW(nullptr, wide_text(shown).c_str(), L"The Walruses BBS", MB_OK | MB_ICONERROR);
}

// Called as the show opens its window: finds where the lines will go, so
// that a console attached to is also one whose Ctrl+C reaches the show.
void keep_standard_streams_open() { find_console(); }

void leave_graphics_mode() {
  find_console();
  if (state.output) window_close();
}

void console_write(const char* text) {
  find_console();
  if (!state.output) {
    state.text_screen += text;
    return;
  }
  std::string lines = text;
  if (state.attached_late) {
    lines = "\n" + lines;  // off the prompt the shell printed meanwhile
    state.attached_late = false;
  }
  if (state.is_console)
    write_to_console(lines);
  else
    write_to_file(lines);
}

void process_exit(int status) {
  std::fflush(stdout);
  if (state.found && !state.output && window_is_open()) text_screen_show(state.text_screen);
  // A sound device that does not let go would hold the process for ever;
  // what the show had to say is out, so it ends without the libraries' own
  // clean-up, which would wait for the same device.
  if (!close_sound_device()) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  SDL_Quit();
  std::exit(status);
}

void* heap_allocate(std::size_t size) { return std::malloc(size); }
