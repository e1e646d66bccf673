#pragma once
#include <cstdint>
#include <string>

#include "converters/common/indexed_png.h"
#include "platform/vga.h"

// What the rest of the show relies on in the title picture, and where its
// parts lie. Each check returns false with `error` naming the offending
// entry, pixel or row; `name` is the source's file name for messages.

inline constexpr int title_width = vga_columns;  // the whole screen of the graphics mode
inline constexpr int title_height = vga_rows;
inline constexpr int board_top = 117;  // the letters BBS and what runs out from them
inline constexpr int board_bottom = 153;
inline constexpr int number_top = 157;
inline constexpr int number_rows = 21;

// The six indices the picture may use, the background first.
inline constexpr uint8_t title_indices[] = {32, 47, 54, 62, 102, 134};
inline constexpr uint8_t background_index = 32;

// Size, 256 entries of 6-bit levels scaled to 8 bits, black 0-32 and colours 33-255.
bool check_title_palette(const indexed_image& image, const std::string& name, std::string& error);

// Only the six indices, and lettering only in the rows of the layout; the
// number's rows must still be empty, as the build draws the number there.
bool check_title_pixels(const indexed_image& image, const std::string& name, std::string& error);

// Columns from the leftmost to the rightmost lettering in the rows of the
// letters BBS; 0 if they hold none.
int board_width(const indexed_image& image);

// After the number is drawn: each of the six indices appears.
bool check_all_indices_used(const indexed_image& image, const std::string& name,
                            std::string& error);

// The 6-bit level that an 8-bit component stands for, or -1 if it stands for none.
int six_bit_level(uint8_t component);
