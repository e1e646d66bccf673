#pragma once
// When each refresh of the 320x200 mode ends, on a grid of whole refresh
// periods from a fixed origin, so that rounding never adds up to drift.
#include <cstdint>

#include "platform/vga.h"

// The refresh's length in nanoseconds, as a fraction reduced by 1000.
static_assert(vga_refresh_denominator % 1000 == 0);
inline constexpr int64_t refresh_numerator_ns =
    int64_t{vga_refresh_numerator} * 1000000;  // over the denominator
inline constexpr int64_t refresh_denominator = vga_refresh_denominator / 1000;

// Nanoseconds from the origin to the end of refresh n, exact to the nanosecond.
int64_t refresh_offset_ns(int64_t n);

struct retrace_clock {
  int64_t origin_ns;  // on the monotonic clock
  int64_t count;      // refreshes handed out since the origin
};

retrace_clock retrace_clock_starting_at(int64_t now_ns);

// The time at which the next wait should return: the end of the next refresh
// of the grid. A wait asked for after that refresh has ended waits for the
// one after, as a wait for the VGA's retrace does: refreshes that passed
// while the program was late (slow, or woken late on a busy machine) are
// missed, never rushed through, and the grid itself never moves.
int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns);
