// The standard handles a tool was given on Windows, which is all a program
// is given there: each one, as the C library's descriptor 0, 1 or 2, is
// taken as given where it is a handle Windows knows. (A program started
// without a console and without redirection has none.) A name of a file is
// never one of them: Windows has no name for an open handle.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "tools/common/given_descriptors.h"

namespace {
constexpr DWORD standard_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

struct given_state {
  bool listed = false;
  bool open[3] = {};
  int standard_output = -1;  // standard output as given, once an output took it
  // The console standard error is, as the tool found it, to be put back.
  HANDLE console = nullptr;
  DWORD console_mode = 0;
  UINT console_code_page = 0;
  bool erases_lines = false;  // its escapes for erasing a line are on
};
given_state given;

// The console as the shell had it, however the process ends: at its exit,
// and where it ends straight away (a failure, a stop signal), as Windows
// takes the process down, through the callback it makes to every module
// then.
void put_the_console_back() {
  if (!given.console) return;
  SetConsoleMode(given.console, given.console_mode);
  SetConsoleOutputCP(given.console_code_page);
}

void NTAPI put_the_console_back_at_detach(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_DETACH) put_the_console_back();
}
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK console_put_back =
    put_the_console_back_at_detach;

// A console shows what the tool writes in its own code page, which is not
// UTF-8 unless the user set it, and leaves escapes as they are unless told
// otherwise: for the tool's run it takes UTF-8, the tool's own text, and
// standard error there erases a line on "\033[K", as a progress line asks.
void take_the_console() {
  DWORD mode;
  for (int number : {2, 1}) {
    HANDLE handle = GetStdHandle(standard_handles[number]);
    if (!given.open[number] || !GetConsoleMode(handle, &mode)) continue;
    given.console = handle;
    given.console_mode = mode;
    given.console_code_page = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    given.erases_lines =
        number == 2 && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
                        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
    std::atexit(put_the_console_back);
    return;
  }
}

bool handle_is_open(int number) {
  HANDLE handle = GetStdHandle(standard_handles[number]);
  DWORD flags;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetHandleInformation(handle, &flags);
}

void list_standard_handles() {
  given.listed = true;
  for (int number = 0; number < 3; ++number) given.open[number] = handle_is_open(number);
}

// Whether the descriptor has a handle to write into. (Windows gives no way
// short of a write to learn that a handle was opened for reading alone; the
// first line written then fails with its reason.)
bool writable(int descriptor) {
  if (descriptor < 0) return false;
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}
}  // namespace

void take_given_descriptors() {
  list_standard_handles();
  take_the_console();
}

bool was_given(int number) {
  if (!given.listed) list_standard_handles();
  return number >= 0 && number < 3 && given.open[number];
}

int given_descriptor_now(int number) {
  if (!was_given(number)) return -1;
  return number == 1 && given.standard_output >= 0 ? given.standard_output : number;
}

// Windows cannot tell a file by what stat finds of it; output_target_windows
// compares handles instead.
int given_descriptor_of(const struct stat&) { return -1; }

int take_standard_output() {
  if (given.standard_output >= 0) return given.standard_output;
  if (!was_given(1)) {
    errno = EBADF;
    return -1;
  }
  std::fflush(stdout);
  int kept = _dup(1);
  if (kept < 0 || _dup2(2, 1) != 0) {
    if (kept >= 0) _close(kept);
    return -1;
  }
  _setmode(kept, _O_BINARY);
  return given.standard_output = kept;
}

bool standard_output_taken() { return given.standard_output >= 0; }

const char* console_stream_name() {
  return standard_output_taken() ? "standard error" : "standard output";
}

bool console_stream_writable() {
  int meant = standard_output_taken() ? 2 : 1;
  return was_given(meant) && writable(1);
}

bool standard_error_is_a_terminal() { return given.erases_lines; }
