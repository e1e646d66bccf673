#pragma once
#include <cstdint>

// The shaded ball, as a sprite image: width, height, then 16x16 colour indices
// (0xFF transparent), lit from the upper left with the shades 15 to 22.
inline constexpr int16_t ball_side = 16;
inline constexpr int ball_image_size = 2 + ball_side * ball_side;
extern const uint8_t ball_image[ball_image_size];
