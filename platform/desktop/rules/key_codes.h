#pragma once
// Which key presses the PC keyboard service would put into its buffer, and
// the code it would give them (scan code << 8 | character).
#include <cstdint>

// `usb_usage` names the physical key by its USB HID usage on the keyboard
// page; `key_character` is what the key types on the user's layout, or 0.
// Returns 0 for keys the service keeps to itself: a lone Shift, Ctrl, Alt or
// GUI key, the lock keys, Print Screen, Pause, and keys the PC did not have.
uint16_t bios_code_for_key(int usb_usage, int32_t key_character);
