// Windows' monotonic clock is the performance counter. Its sleeps end on the
// system's timer interrupt, every 15.6 ms unless a program asks for a finer
// one; a high-resolution waitable timer (Windows 10 1803 on) wakes within a
// fraction of a millisecond without changing the interrupt for everyone.
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

// Windows 10 1803 on; mingw-w64's headers do not name it yet.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

#include "platform/desktop/rules/monotonic_clock.h"

namespace {
// The counter's rate, and the timer the sleeps wait on.
struct clock_state {
  LARGE_INTEGER frequency{};
  HANDLE timer = nullptr;
  bool fine_interrupt = false;  // timeBeginPeriod(1) asked, where no high-resolution timer is
};
clock_state state;

int64_t counter_frequency() {
  if (state.frequency.QuadPart == 0) QueryPerformanceFrequency(&state.frequency);
  return state.frequency.QuadPart;
}
}  // namespace

int64_t monotonic_now_ns() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  int64_t frequency = counter_frequency();
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return now.QuadPart / frequency * 1000000000 + now.QuadPart % frequency * 1000000000 / frequency;
}

int64_t process_cpu_ns() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto in_ns = [](const FILETIME& time) {  // counted in units of 100 ns
    return ((int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) * 100;
  };
  return in_ns(kernel) + in_ns(user);
}

void sleep_until_ns(int64_t deadline_ns) {
  for (int64_t now = monotonic_now_ns(); now < deadline_ns; now = monotonic_now_ns()) {
    // A relative due time, in units of 100 ns, negative.
    LARGE_INTEGER due;
    due.QuadPart = -((deadline_ns - now + 99) / 100);
    if (state.timer && SetWaitableTimer(state.timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(state.timer, INFINITE);
    } else {
      Sleep(static_cast<DWORD>((deadline_ns - now + 999999) / 1000000));
    }
  }
}

void ask_for_precise_sleeps() {
  if (state.timer || state.fine_interrupt) return;
  state.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
  if (state.timer) return;
  // An older Windows: a plain timer, on a 1 ms interrupt for as long as the show runs.
  state.timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  state.fine_interrupt = timeBeginPeriod(1) == TIMERR_NOERROR;
}
