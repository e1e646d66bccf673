#pragma once
#include <cstdint>

inline constexpr int sprite_slot_count = 256;

// Each used slot's save buffer, null while the slot has never been used:
// a state byte (1 once a background is saved), the saved x and y high byte
// first, then the saved rectangle row by row.
extern uint8_t* sprite_slots[sprite_slot_count];

// Puts a sprite image at (x, y), first putting back what the slot's last call
// covered and saving what the new position covers. A call whose rectangle is
// not wholly on the screen, or whose image is wider or taller than the one the
// slot was first used with, is refused: it draws nothing and leaves the slot
// as it was.
int16_t sm_graphics_put(int16_t x, int16_t y, int16_t slot, const uint8_t* image);
