#pragma once
// Plays one pass of the compiled module through the player's engine, from
// its start until play comes back to position 0, and asks after every tick
// what the engine holds and what it told the chip: the score is judged by
// the rules the song is played by. The walk itself knows only which score
// line each row comes from, and what to say.
#include <cstdint>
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
// still sounding when play comes back, a second pass that would not begin as
// the first did (a channel's instrument or level left otherwise), or a module
// the player refuses. `module` is the score's, as build_module laid it out.
bool walk_pass(const score& song, const std::vector<uint8_t>& module, pass_summary& pass,
               diagnostics& problems);
