#pragma once
// How many retrace waits the show's timed phases take, for the show and for
// whoever has to know how long it runs.

// The opening static fades its noise in 63 waits, unless a key cuts that
// short, then always takes 63 more for its tail: 126 without a key.
inline constexpr int static_fade_retraces = 63;
inline constexpr int static_tail_retraces = 63;
inline constexpr int static_retraces = static_fade_retraces + static_tail_retraces;

// The frame loop's first walk through the message lines ends 2816 frames
// after the static (eleven cycles of 256).
inline constexpr int first_walk_retraces = 2816;

// The closing fades the whole palette to black, one step per wait.
inline constexpr int closing_retraces = 64;
