#pragma once
#include <cstdint>

// Puts a sprite image at (x, y), first putting back what the slot's last call
// covered and saving what the new position covers. The image's rectangle must
// lie wholly on the screen.
int16_t sm_graphics_put(int16_t x, int16_t y, int16_t slot, const uint8_t* image);
