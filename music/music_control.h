#pragma once
#include <cstdint>

// 1 while the player has been started on a chip, else 0.
extern int16_t music_on;

// The module handed to the player by the last music_start.
extern const uint8_t* module_address;

// The show's three music commands; each returns 0. Without a chip the show runs
// silent, and the fade and stop then make no player call.

// Looks for a chip and, when there is one, starts the song from its beginning.
int16_t music_start();
// Begins the fade-out of a playing song.
int16_t music_fade();
// Stops a playing song and leaves the chip silent; music_on is 0 afterwards.
int16_t music_stop();
