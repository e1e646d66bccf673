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
