#include "platform/desktop/rules/retrace_clock.h"

#include <algorithm>

namespace {
int64_t unheard_since_last_ask(const retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns) {
  int64_t elapsed = now_ns - clock.asked_ns;
  if (sound_now_ns < 0 || clock.sound_at_ask_ns < 0) return elapsed;
  return elapsed - (sound_now_ns - clock.sound_at_ask_ns);
}
}  // namespace

int64_t refresh_offset_ns(int64_t n) {
  // Split n so that the product stays far from overflow on runs of any length.
  int64_t whole = n / refresh_denominator;
  int64_t rest = n % refresh_denominator;
  return whole * refresh_numerator_ns + rest * refresh_numerator_ns / refresh_denominator;
}

retrace_clock retrace_clock_starting_at(int64_t now_ns) { return {now_ns, 0, now_ns, -1}; }

int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns) {
  int64_t unheard = unheard_since_last_ask(clock, now_ns, sound_now_ns);
  clock.asked_ns = now_ns;
  clock.sound_at_ask_ns = sound_now_ns;
  ++clock.count;
  int64_t deadline = clock.origin_ns + refresh_offset_ns(clock.count);
  int64_t lateness = now_ns - deadline;
  if (lateness <= retrace_stall_ns) return deadline;
  int64_t moved = std::clamp<int64_t>(unheard, 0, lateness);
  clock.origin_ns += moved;
  return deadline + moved;
}
