#pragma once
// Plays one pass of the song the way the player does, row by row, without a
// chip: speeds, pattern breaks, the order list's end and jump entries, and the
// pitch of each channel, from the player's start until play comes back to
// position 0.
#include <vector>

#include "converters/score_compiler/diagnostics.h"
#include "converters/score_compiler/score.h"

struct position_visit {
  int position = 0;
  int pattern = 0;
  int first_tick = 0;  // ticks played before this position's first row
  int rows = 0;
};

struct pass_summary {
  int rows = 0;
  int ticks = 0;
  int speed_at_loop = 0;
  int line_of_last_row = 0;
  bool played_through =
      false;  // play came back to position 0: the figures above are the whole pass
  std::vector<position_visit> visits;
};

// Returns false, with complaints, when the pass cannot be played as written:
// a position without a pattern, a channel playing a blank instrument, a slide
// or fine tune that wraps the pitch, play that never comes back, a held note
// still sounding when play comes back, or a second pass that would not begin
// as the first did (a channel's instrument or level left otherwise).
bool walk_pass(const score& song, pass_summary& pass, diagnostics& problems);
