/*
 * Compares each picture with a saved copy of the last one and updates that copy in the same pass.
 * Because the copy is updated before anything is drawn, the caller must report the outcome through
 * note_window_drawn. A failed draw sets the lost flag, which makes the next window_rows_to_draw
 * forget the copy and flag every row.
 */
#include "platform/desktop/rules/frame_changes.h"

#include <cstring>

namespace {
constexpr int columns = vga_columns;
constexpr int rows = vga_rows;
}  // namespace

bool note_shown_frame(shown_frame& shown, const uint8_t* memory, const uint32_t colours[256],
                      uint8_t changed_rows[vga_rows]) {
  if (!shown.known) {
    std::memcpy(shown.memory, memory, sizeof shown.memory);
    std::memcpy(shown.colours, colours, sizeof shown.colours);
    std::memset(changed_rows, 1, rows);
    shown.known = true;
    return true;
  }
  uint8_t colour_changed[256];
  bool any_colour = false;
  for (int entry = 0; entry < 256; ++entry) {
    colour_changed[entry] = colours[entry] != shown.colours[entry];
    any_colour |= colour_changed[entry] != 0;
  }
  bool any = false;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* now = memory + row * columns;
    uint8_t* before = shown.memory + row * columns;
    bool changed = std::memcmp(now, before, columns) != 0;
    if (changed) {
      std::memcpy(before, now, columns);
    } else if (any_colour) {
      // The indices are the same here, so the row looks different only if at least one of its
      // pixels uses a changed colour.
      uint8_t uses = 0;
      for (int x = 0; x < columns; ++x) uses |= colour_changed[now[x]];
      changed = uses != 0;
    }
    changed_rows[row] = changed;
    any |= changed;
  }
  if (any_colour) std::memcpy(shown.colours, colours, sizeof shown.colours);
  return any;
}

void forget_shown_frame(shown_frame& shown) { shown.known = false; }

bool window_rows_to_draw(window_pixels& pixels, const uint8_t* memory, const uint32_t colours[256],
                         uint8_t changed_rows[vga_rows], bool& whole) {
  whole = pixels.lost;
  if (whole) forget_shown_frame(pixels.shown);
  return note_shown_frame(pixels.shown, memory, colours, changed_rows);
}

void note_window_drawn(window_pixels& pixels, bool drawn) { pixels.lost = !drawn; }
