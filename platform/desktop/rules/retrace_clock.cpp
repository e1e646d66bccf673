#include "platform/desktop/rules/retrace_clock.h"

#include <algorithm>

int64_t refresh_offset_ns(int64_t n) {
  // Split n so that the product stays far from overflow on runs of any length.
  int64_t whole = n / refresh_denominator;
  int64_t rest = n % refresh_denominator;
  return whole * refresh_numerator_ns + rest * refresh_numerator_ns / refresh_denominator;
}

retrace_clock retrace_clock_starting_at(int64_t now_ns) { return {now_ns, 0}; }

namespace {
// The first refresh of the grid that ends at or after the given time.
int64_t first_refresh_ending_by(int64_t since_origin_ns) {
  if (since_origin_ns <= 0) return 0;
  // The period in whole nanoseconds is a little short, so this is a few refreshes
  // past the answer at most.
  int64_t n = since_origin_ns / refresh_offset_ns(1);
  while (n > 0 && refresh_offset_ns(n - 1) >= since_origin_ns) --n;
  while (refresh_offset_ns(n) < since_origin_ns) ++n;
  return n;
}
}  // namespace

int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns) {
  clock.count = std::max(clock.count + 1, first_refresh_ending_by(now_ns - clock.origin_ns));
  return clock.origin_ns + refresh_offset_ns(clock.count);
}
