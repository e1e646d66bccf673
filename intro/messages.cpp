/*
 * Walks through the message lines, drawing neighbours into the same band with different colour
 * values. line_change swaps one line for another, while cross_fade_step moves the two palette
 * entries in opposite directions.
 */
#include "intro/messages.h"

#include <cstring>

#include "assets/font.h"
#include "assets/message_lines.h"
#include "display/screen.h"
#include "display/text.h"
#include "intro/show_state.h"

namespace {
constexpr int16_t first_walk_index = 2;

void set_entry(int entry, uint8_t red, uint8_t green, uint8_t blue) {
  palette[3 * entry] = red;
  palette[3 * entry + 1] = green;
  palette[3 * entry + 2] = blue;
}
}  // namespace

const int16_t band_top = static_cast<int16_t>(96 - glyph_height / 2);

int16_t line_colour(int16_t k) { return static_cast<int16_t>(k % 2 + 1); }

void set_message_colours() {
  set_entry(0, 0, 0, 0);
  set_entry(1, 63, 63, 63);
  set_entry(2, 0, 0, 0);
  set_entry(3, 63, 63, 63);  // where both lines on screen overlap
}

void line_change() {
  ++message_index;
  if (std::strcmp(message_lines[message_index + 1], "end") == 0) message_index = first_walk_index;
  auto old_line = static_cast<int16_t>(message_index - 1);
  auto new_line = static_cast<int16_t>(message_index + 1);
  draw_text(static_cast<int16_t>(-line_colour(old_line)), band_top, message_lines[old_line]);
  draw_text(line_colour(new_line), band_top, message_lines[new_line]);
}

void cross_fade_step() {
  // The line at message_index fades out while the one after it fades in.
  bool even = message_index % 2 == 0;
  step_palette_entry(1, even ? -1 : 1);
  step_palette_entry(2, even ? 1 : -1);
}
