#pragma once
// What stands in for the PC's display hardware: the BIOS video service, the
// graphics memory of mode 0x13, the colour table (DAC) and the retrace signal.
#include <cstdint>

inline constexpr int vga_columns = 320;
inline constexpr int vga_rows = 200;
inline constexpr int vga_memory_size = vga_columns * vga_rows;
inline constexpr int vga_colour_table_size = 768;

// The text mode (3) that the show returns to at its end: 80 columns, 25 rows.
inline constexpr int vga_text_columns = 80;
inline constexpr int vga_text_rows = 25;

// A colour table level (6 bits) as the 8-bit level a display of today shows:
// 0 stays 0 and 63 becomes 255; values between are spread evenly and rounded.
constexpr uint8_t vga_eight_bit_level(uint8_t six_bit) {
  return static_cast<uint8_t>((six_bit * 255 + 31) / 63);
}

// One refresh of mode 0x13 is 800 x 449 dots at 25.175 MHz.
inline constexpr long vga_refresh_numerator = 359200;      // seconds per refresh,
inline constexpr long vga_refresh_denominator = 25175000;  // as an exact fraction

// The graphics memory that the display shows, one colour index per pixel.
extern uint8_t vga_memory[vga_memory_size];

// BIOS interrupt 0x10, function 0: 0x13 is 320x200 in 256 colours, 3 the text mode.
void bios_set_video_mode(int mode);

// Loads all 256 entries (6-bit red, green, blue) into the display's colour table.
void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]);

// Returns at the end of the display's next vertical retrace, once per refresh.
void vga_wait_retrace();
