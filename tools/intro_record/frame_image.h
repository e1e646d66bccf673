#pragma once
// The headless display's memory and colour table turned into pictures: scaled
// by whole factors, nearest neighbour, so every VGA pixel stays a sharp block.
#include <cstdint>
#include <vector>

inline constexpr int vga_width = 320;
inline constexpr int vga_height = 200;

inline constexpr int largest_scale_factor = 8;

struct frame_scale {
  int across = 1;  // each VGA pixel becomes across x down output pixels
  int down = 1;
};

inline int scaled_width(frame_scale scale) { return vga_width * scale.across; }
inline int scaled_height(frame_scale scale) { return vga_height * scale.down; }

// The colour table's 6-bit intensities as 8-bit red, green, blue: 0 stays 0,
// 63 becomes 255, values between are spread evenly and rounded (as the
// desktop window shows them).
void colour_table_to_rgb(const uint8_t colours[768], uint8_t rgb[768]);

// The colour indices, scaled.
void scale_indices(const uint8_t* memory, frame_scale scale, std::vector<uint8_t>& out);

// Packed blue, green, red, padding byte per pixel, scaled.
void frame_to_bgr0(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                   std::vector<uint8_t>& out);

// Planar Y, then Cb and Cr at half width and height (BT.709, limited range),
// scaled. Each chroma sample is the mean of the four pixels it covers.
void frame_to_yuv420(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                     std::vector<uint8_t>& out);
