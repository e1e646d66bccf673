/*
 * Packs each three-byte entry into one pixel with full alpha: 63, 0, 32 becomes 0xFFFF0082.
 */
#include "platform/desktop/rules/colour_map.h"

void colour_table_to_argb(const uint8_t table[768], uint32_t argb[256]) {
  for (int entry = 0; entry < 256; ++entry) {
    const uint8_t* rgb = &table[3 * entry];
    argb[entry] = 0xFF000000u | uint32_t{eight_bit_intensity(rgb[0])} << 16 |
                  uint32_t{eight_bit_intensity(rgb[1])} << 8 | eight_bit_intensity(rgb[2]);
  }
}
