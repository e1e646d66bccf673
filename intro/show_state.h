#pragma once
// The driver's state for the whole show.
#include <cstdint>

#include "intro/sweep.h"

extern int16_t frame_index;    // 0..255 within the current cycle
extern int16_t message_index;  // the walk through the message lines
extern sweep bottom_sweep;     // carries the bottom ball sideways
extern sweep top_sweep;        // carries the top ball sideways
extern sweep side_sweep;       // carries the left and right balls up and down

inline constexpr int16_t frames_per_cycle = 256;
