#include "platform/desktop/rules/monotonic_clock.h"

#include <time.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>

int64_t monotonic_now_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

int64_t process_cpu_ns() {
  timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return int64_t{used.tv_sec} * 1000000000 + used.tv_nsec;
}

void sleep_until_ns(int64_t deadline_ns) {
  timespec until{static_cast<time_t>(deadline_ns / 1000000000),
                 static_cast<long>(deadline_ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

void ask_for_precise_sleeps() {
#ifdef __linux__
  // The default slack of 50 us would add itself to every refresh wait.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}
