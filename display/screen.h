#pragma once
// The 320x200 screen of colour indices, the shadow palette, and the primitives
// that every effect draws and fades with.
#include <cstdint>

#include "platform/vga.h"

inline constexpr int16_t screen_width = vga_columns;
inline constexpr int16_t screen_height = vga_rows;
inline constexpr int frame_buffer_size = vga_memory_size;
inline constexpr int palette_size = vga_colour_table_size;

// The display memory itself: a byte written shows at the next refresh.
extern uint8_t (&frame_buffer)[frame_buffer_size];

// 256 entries of red, green, blue, each 0..63. Shown only after upload_palette.
extern uint8_t palette[palette_size];

void set_video_mode(int16_t mode);
void put_pixel(int16_t colour, int16_t x, int16_t y);
uint8_t get_pixel(int16_t x, int16_t y);
void upload_palette();
void step_palette_entry(int16_t entry, int16_t delta);
void wait_retrace();
