#pragma once
// Which rows of the 320x200 picture look different from when it was last
// shown: their colour indices changed, or a colour they use did.
#include <cstdint>

#include "platform/vga.h"

struct shown_frame {
  bool known = false;  // false until something is shown, and after forget_shown_frame
  uint8_t memory[vga_memory_size];
  uint32_t colours[256];
};

// Sets one flag per picture row (200 of them), notes this picture as the one
// shown, and tells whether any row changed. Every row has changed when the
// shown picture is not known.
bool note_shown_frame(shown_frame& shown, const uint8_t* memory, const uint32_t colours[256],
                      uint8_t changed_rows[vga_rows]);

void forget_shown_frame(shown_frame& shown);

// What a window's own pixels hold, for drawing into them only what changed.
struct window_pixels {
  shown_frame shown;
  bool lost = true;  // new, resized or uncovered, or a draw into them failed
};

// The rows to draw for this picture: false when the window already shows it.
// `whole` tells that every row, and the bars around them, must be drawn.
bool window_rows_to_draw(window_pixels& pixels, const uint8_t* memory, const uint32_t colours[256],
                         uint8_t changed_rows[vga_rows], bool& whole);

// The outcome of the draw that window_rows_to_draw asked for. A failed one,
// whole or partial, leaves the window's pixels unknown: all are drawn next time.
void note_window_drawn(window_pixels& pixels, bool drawn);
