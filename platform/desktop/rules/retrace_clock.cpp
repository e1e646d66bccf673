#include "platform/desktop/rules/retrace_clock.h"

#include <algorithm>
#include <cstdint>

namespace {
int64_t unheard_since_last_ask(const retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns) {
  int64_t elapsed = now_ns - clock.asked_ns;
  if (sound_now_ns < 0 || clock.sound_at_ask_ns < 0) return elapsed;
  return elapsed - (sound_now_ns - clock.sound_at_ask_ns);
}

// Notes the lead at this wait, and closes the stretch once it is full.
void note_lead(sound_follow& follow, int64_t lead_ns, bool sound_played_on) {
  follow.this_stretch_ns = std::min(follow.this_stretch_ns, lead_ns);
  if (!sound_played_on) ++follow.holds_in_stretch;
  if (++follow.waits_in_stretch < sound_follow_stretch) return;
  if (follow.holds_in_stretch <= sound_follow_holds_allowed) {
    follow.last_stretch_ns = follow.this_stretch_ns;
    follow.belongs_ns = std::min(follow.belongs_ns, follow.this_stretch_ns);
  }
  follow.this_stretch_ns = no_lead;
  follow.waits_in_stretch = 0;
  follow.holds_in_stretch = 0;
}

// How much later the grid goes on, for a picture that leads the music by more than it belongs.
int64_t follow_step(sound_follow& follow) {
  if (follow.belongs_ns == no_lead) return 0;
  int64_t behind = follow.last_stretch_ns - follow.belongs_ns - sound_follow_margin_ns;
  int64_t step = std::clamp<int64_t>(behind, 0, sound_follow_step_ns);
  // The leads already noted were read on the grid as it was.
  follow.last_stretch_ns -= step;
  if (follow.this_stretch_ns != no_lead) follow.this_stretch_ns -= step;
  return step;
}

void follow_the_sound(retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns,
                      int64_t sound_before_ns) {
  if (sound_now_ns < 0) return;
  bool played_on = sound_before_ns >= 0 && sound_now_ns > sound_before_ns;
  note_lead(clock.follow, now_ns - clock.origin_ns - sound_now_ns, played_on);
  clock.origin_ns += follow_step(clock.follow);
}
}  // namespace

int64_t refresh_offset_ns(int64_t n) {
  // Split n so that the product stays far from overflow on runs of any length.
  int64_t whole = n / refresh_denominator;
  int64_t rest = n % refresh_denominator;
  return whole * refresh_numerator_ns + rest * refresh_numerator_ns / refresh_denominator;
}

retrace_clock retrace_clock_starting_at(int64_t now_ns) {
  return {now_ns, 0, now_ns, -1, {no_lead, no_lead, no_lead, 0, 0}};
}

int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns) {
  int64_t unheard = unheard_since_last_ask(clock, now_ns, sound_now_ns);
  int64_t sound_before_ns = clock.sound_at_ask_ns;
  clock.asked_ns = now_ns;
  clock.sound_at_ask_ns = sound_now_ns;
  ++clock.count;
  int64_t lateness = now_ns - (clock.origin_ns + refresh_offset_ns(clock.count));
  if (lateness > retrace_stall_ns) clock.origin_ns += std::clamp<int64_t>(unheard, 0, lateness);
  follow_the_sound(clock, now_ns, sound_now_ns, sound_before_ns);
  return clock.origin_ns + refresh_offset_ns(clock.count);
}
