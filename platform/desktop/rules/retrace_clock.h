#pragma once
// When each refresh of the 320x200 mode ends, on a grid of whole refresh
// periods from a fixed origin, so that rounding never adds up to drift.
#include <cstdint>

// One refresh is 800 x 449 dots at 25.175 MHz: 359200 / 25175000 s.
inline constexpr int64_t refresh_numerator_ns = 359200LL * 1000000;  // over the denominator
inline constexpr int64_t refresh_denominator = 25175;

// Nanoseconds from the origin to the end of refresh n, exact to the nanosecond.
int64_t refresh_offset_ns(int64_t n);

struct retrace_clock {
  int64_t origin_ns;  // on the monotonic clock
  int64_t count;      // refreshes handed out since the origin
};

retrace_clock retrace_clock_starting_at(int64_t now_ns);

// The time at which the next wait should return. A program slightly late
// (less than one refresh) gets the due refresh at once and stays on the grid;
// one that fell a whole refresh or more behind gets its refresh at once too,
// but the grid then starts afresh from now instead of rushing to catch up.
int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns);
