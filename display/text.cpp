#include "text.h"

#include "assets/font.h"
#include "screen.h"

int16_t find_glyph(int16_t) { return 49; }  // TODO

int16_t draw_text(int16_t, int16_t, const char*) { return 0; }  // TODO
