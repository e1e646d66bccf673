#pragma once
// The headless display's memory and colour table turned into pictures: scaled
// by whole factors, nearest neighbour, so every VGA pixel stays a sharp block.
#include <cstdint>
#include <vector>

#include "platform/vga.h"

inline constexpr int largest_scale_factor = 8;

struct frame_scale {
  int across = 1;  // each VGA pixel becomes across x down output pixels
  int down = 1;
};

inline int scaled_width(frame_scale scale) { return vga_columns * scale.across; }
inline int scaled_height(frame_scale scale) { return vga_rows * scale.down; }

// The colour table's 6-bit levels as 8-bit red, green, blue, each as
// vga_eight_bit_level gives it (so the desktop window shows them too).
void colour_table_to_rgb(const uint8_t colours[vga_colour_table_size],
                         uint8_t rgb[vga_colour_table_size]);

// The colour indices, scaled.
void scale_indices(const uint8_t* memory, frame_scale scale, std::vector<uint8_t>& out);

// Packed blue, green, red, padding byte per pixel, scaled.
void frame_to_bgr0(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                   std::vector<uint8_t>& out);

// Planar Y, then Cb and Cr at half width and height (BT.709, limited range),
// scaled. Each chroma sample is the mean of the four pixels it covers.
void frame_to_yuv420(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                     std::vector<uint8_t>& out);
