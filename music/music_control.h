#pragma once
#include <cstdint>

// 1 while the player has been started on a chip, else 0.
extern int16_t music_on;

// The module handed to the player by the last music_start.
extern const uint8_t* module_address;

int16_t music_start();
int16_t music_fade();
int16_t music_stop();
