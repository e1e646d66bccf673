#pragma once
#include <cstdint>

// The whole show, from the switch to graphics mode to the end of the process.
[[noreturn]] void intro_main();

// set_video_mode(0x13), then the music.
void start_graphics();

// The message band: the full-width rows band_top .. band_top + glyph_height - 1.
extern const int16_t band_top;
