#pragma once
// The program's icon: a part of the title picture, square as the picture is
// seen (its pixels are 6/5 as tall as they are wide), at one icon size.
#include <cstdint>
#include <vector>

#include "converters/common/indexed_png.h"

struct picture_box {
  int x = 0, y = 0;  // top left, in picture pixels
  int width = 0;     // its height follows: width * 5 / 6 rows show as tall as it is wide
};

inline int box_height(const picture_box& box) { return box.width * 5 / 6; }

// size x size RGB pixels. Each icon pixel takes the picture's colours by how
// much of it each picture pixel covers: enlarged, every picture pixel stays a
// sharp block and only the seams between two are mixed; reduced, thin lines
// keep their share instead of vanishing between the samples.
std::vector<uint8_t> icon_pixels(const indexed_image& picture, const picture_box& box, int size);
