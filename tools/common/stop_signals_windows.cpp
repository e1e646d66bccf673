// The stop signals of a tool on Windows: Ctrl+C and Ctrl+Break in its
// console, closing the console, logging off and shutting down. Windows calls
// the handler on a thread of its own; it only raises the flag, and the run
// acts on it where it can stop cleanly, as on POSIX systems. For the last
// three Windows ends the process once the handler returns, so the handler
// waits there for the run to remove its outputs and end (Windows gives it
// some seconds). A Ctrl+C that was turned off for the tool when it started
// (by its parent, or `start /b`) stays off: Windows calls no handler for it.
#include <windows.h>

#include <csignal>

#include "tools/common/stop_signals.h"

namespace {
struct signal_state {
  volatile LONG arrived = 0;  // the signal the latest event stands for, or 0
};
signal_state state;

BOOL WINAPI note_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: InterlockedExchange(&state.arrived, SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: InterlockedExchange(&state.arrived, SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedExchange(&state.arrived, SIGTERM);
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}
}  // namespace

void catch_stop_signals() { SetConsoleCtrlHandler(note_console_event, TRUE); }

int stop_signal_arrived() {
  return static_cast<int>(InterlockedCompareExchange(&state.arrived, 0, 0));
}

// As Windows ends a console program on Ctrl+C: with the status that says so.
void end_by_signal(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

// An event that comes while the outputs move into place is only noted, and
// the run, all of it kept, ends as it would have.
void hold_stop_signals() {}
void release_stop_signals() {}
