#pragma once
// The colour table as the 8-bit colours a window shows.
#include <cstdint>

#include "platform/vga.h"

// 256 entries of 6-bit red, green, blue into opaque ARGB8888 pixels, each
// level as vga_eight_bit_level gives it.
void colour_table_to_argb(const uint8_t table[vga_colour_table_size], uint32_t argb[256]);
