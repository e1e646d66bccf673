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

// How late a wait may be asked for and still stand for its own refresh. A
// busy machine wakes the program a few milliseconds late, now and then a
// refresh or two; nothing but a stall is a quarter of a second behind.
inline constexpr int64_t retrace_stall_ns = 250000000;

// How the grid follows a music that falls behind it. The picture's lead
// over the sound's clock is taken as its least over a stretch of waits, as
// the clock reads up to a buffer late between the output's callbacks; a
// stretch counts only where the sound played through nearly all of it, so
// a device still starting or gone quiet is not read. The least of those
// since the sound began is where picture and music belong together: a
// device that started late keeps its start offset, and one running a
// little fast never slows the picture. Once the lead is more than the
// margin past it, the sound ran dry and the music missed that time: each
// refresh then ends up to a step later, so the picture slows by a few
// percent for a moment until it is back with the music, and never races.
inline constexpr int sound_follow_stretch = 35;  // waits: half a second
inline constexpr int sound_follow_holds_allowed = 3;
inline constexpr int64_t sound_follow_margin_ns = 20000000;  // about one sound buffer
inline constexpr int64_t sound_follow_step_ns =
    refresh_numerator_ns / refresh_denominator / 32;  // about 3 % of a refresh

inline constexpr int64_t no_lead = INT64_MAX;

struct sound_follow {
  int64_t belongs_ns;       // the least lead of any full stretch; no_lead before one
  int64_t last_stretch_ns;  // the least lead of the last full stretch, less the steps since
  int64_t this_stretch_ns;  // the least lead so far in this stretch
  int waits_in_stretch;
  int holds_in_stretch;  // waits at which the sound had not played on since the last
};

struct retrace_clock {
  int64_t origin_ns;  // on the monotonic clock: where refresh 0 ends
  int64_t count;      // refreshes handed out since the origin
  // When the last wait was asked for, and the sound's clock then (-1 without sound).
  int64_t asked_ns;
  int64_t sound_at_ask_ns;
  sound_follow follow;
};

retrace_clock retrace_clock_starting_at(int64_t now_ns);

// The time at which the next wait should return: the end of the next refresh
// of the grid. Every wait stands for one refresh: one asked for after its
// refresh has ended is due at once, so that refresh is drawn late instead of
// lost, and the waits that follow catch up with the grid; over any stretch
// the show draws as many refreshes as the grid holds, keeping time with the
// music, which plays on the sound card's clock.
//
// `sound_now_ns` is the sound output's clock, how much it has played (-1
// without sound). A wait more than retrace_stall_ns late comes after a
// stall, and the grid moves on by as much of the time since the last wait
// was asked for as the sound did not play: all of it when the process was
// stopped or the machine slept (most likely while the show slept in that
// wait), or when there is no music, so the show goes on from now instead of
// racing through the lost time; none of it when only the show's own thread
// was held and the music played on, which the picture then catches up with.
// Short of a stall, the grid follows a music that fell behind it (above).
int64_t next_retrace_deadline(retrace_clock& clock, int64_t now_ns, int64_t sound_now_ns);
