#pragma once
#include <cstdint>

// The font cell of a character: its position in the alphabet, or 49.
int16_t find_glyph(int16_t character);

// Adds colour to every pixel under the ink of text, centred across the screen
// with the glyphs' top row at y. Drawing again with -colour takes it away.
int16_t draw_text(int16_t colour, int16_t y, const char* text);
