#pragma once
// What stands in for the BIOS keyboard service (interrupt 0x16).
#include <cstdint>

// Function 1: is a key press waiting in the buffer? It stays there.
bool bios_key_waiting();

// Function 0: waits for a key press, removes it and returns scan code << 8 | character.
uint16_t bios_read_key();

// Enter as function 0 returns it: what a machine without a real keyboard (a
// script's keys, a page's clicks) gives for every key press.
inline constexpr uint16_t bios_enter_key = 0x1C0D;
