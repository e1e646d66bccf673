#pragma once
// The colour table's 6-bit intensities as the 8-bit colours a window shows.
#include <cstdint>

// 0 stays 0 and 63 becomes 255; values between are spread evenly and rounded.
constexpr uint8_t eight_bit_intensity(uint8_t six_bit) {
  return static_cast<uint8_t>((six_bit * 255 + 31) / 63);
}

// 256 entries of 6-bit red, green, blue into opaque ARGB8888 pixels.
void colour_table_to_argb(const uint8_t table[768], uint32_t argb[256]);
