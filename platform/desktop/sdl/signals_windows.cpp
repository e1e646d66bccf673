// Requests to stop on Windows: Ctrl+C and Ctrl+Break in the console the show
// was started from, closing that console, logging off or shutting down, and
// closing the window. The first counts as a key press that never runs out; a
// second one ends the process at once.
#include <windows.h>

#include <atomic>

#include "platform/desktop/sdl/desktop_internal.h"

namespace {
// How many requests to stop have come in, from the console or the window.
struct stop_state {
  std::atomic<int> requests{0};
};
stop_state state;

// Windows calls this on a thread of its own. For closing the console,
// logging off and shutting down it ends the process as soon as this
// returns, so that stays here while the show goes through its closing and
// ends itself (Windows waits some seconds for that).
BOOL WINAPI note_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (state.requests.fetch_add(1) > 0) end_by_signal(static_cast<int>(event));
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (state.requests.fetch_add(1) > 0) end_by_signal(static_cast<int>(event));
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}
}  // namespace

void catch_stop_signals() { SetConsoleCtrlHandler(note_console_event, TRUE); }

void request_stop_from_window() {
  if (state.requests.fetch_add(1) > 0) TerminateProcess(GetCurrentProcess(), 1);
}

bool stop_requested() { return state.requests.load() > 0; }

void end_by_signal(int) {
  // As Windows' own handling of Ctrl+C ends a console program: at once, with
  // the status that says so, whatever the other threads (a sound device that
  // never lets go) are doing.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}
