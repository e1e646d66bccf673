#pragma once
#include <cstdint>

// The message band: the full-width rows band_top .. band_top + glyph_height - 1.
extern const int16_t band_top;

// The colour value a message line is drawn with: 1 at even indices, 2 at odd ones.
int16_t line_colour(int16_t k);

// Palette entries 0 to 3: the band's background, the two line colours, their overlap.
void set_message_colours();

// On frames 0 and 127: moves the walk on, erases one line in the band, draws the next.
void line_change();

// Every frame: palette entries 1 and 2 one step each, the way message_index's parity says.
void cross_fade_step();
