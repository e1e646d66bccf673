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

#include "tools/common/given_descriptors.h"

namespace {
constexpr DWORD standard_handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

struct given_state {
  bool listed = false;
  bool open[3] = {};
  int standard_output = -1;  // standard output as given, once an output took it
};
given_state given;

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

void take_given_descriptors() { list_standard_handles(); }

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
