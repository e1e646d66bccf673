#include "converters/icon_maker/icon_image.h"

#include <algorithm>
#include <cmath>

namespace {
struct share {
  int source;
  double weight;
};

// The picture pixels that icon pixel i of `size` covers along an axis of the
// box, `length` picture pixels from `start`, with the part of it each covers.
std::vector<share> shares(int i, int size, int start, int length) {
  double from = static_cast<double>(i) * length / size;
  double to = static_cast<double>(i + 1) * length / size;
  std::vector<share> out;
  for (int p = static_cast<int>(std::floor(from)); p < to; ++p) {
    double covered = std::min<double>(p + 1, to) - std::max<double>(p, from);
    if (covered > 1e-9) out.push_back({start + p, covered / (to - from)});
  }
  return out;
}

// Colours are mixed as light, not as their stored numbers, so that a thin
// bright line on black keeps its brightness when it is reduced.
double to_light(uint8_t value) { return std::pow(value / 255.0, 2.2); }
uint8_t from_light(double light) {
  return static_cast<uint8_t>(std::lround(std::pow(light, 1 / 2.2) * 255));
}
}  // namespace

std::vector<uint8_t> icon_pixels(const indexed_image& picture, const picture_box& box, int size) {
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    std::vector<share> rows = shares(y, size, box.y, box_height(box));
    for (int x = 0; x < size; ++x) {
      std::vector<share> columns = shares(x, size, box.x, box.width);
      double light[3] = {0, 0, 0};
      for (const share& row : rows)
        for (const share& column : columns) {
          uint8_t index =
              picture.pixels[static_cast<size_t>(row.source) * picture.width + column.source];
          for (int c = 0; c < 3; ++c)
            light[c] += row.weight * column.weight * to_light(picture.palette[3 * index + c]);
        }
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * size + x) * 3 + c] = from_light(light[c]);
    }
  }
  return rgb;
}
