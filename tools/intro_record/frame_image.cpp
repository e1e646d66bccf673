#include "tools/intro_record/frame_image.h"

#include <cmath>
#include <cstring>

namespace {
uint8_t eight_bit(uint8_t six_bit) { return static_cast<uint8_t>((six_bit * 255 + 31) / 63); }

// The VGA column or row that each output column or row shows.
std::vector<int> source_of(int outputs, int factor) {
  std::vector<int> source(outputs);
  for (int i = 0; i < outputs; ++i) source[i] = i / factor;
  return source;
}

struct yuv {
  double y, cb, cr;
};

yuv yuv_of(const uint8_t* rgb) {
  const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
  double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
  double luma = kr * r + kg * g + kb * b;
  return {16 + 219 * luma, 128 + 224 * (b - luma) / (2 * (1 - kb)),
          128 + 224 * (r - luma) / (2 * (1 - kr))};
}

uint8_t rounded(double value) { return static_cast<uint8_t>(std::lround(value)); }
}  // namespace

void colour_table_to_rgb(const uint8_t colours[768], uint8_t rgb[768]) {
  for (int i = 0; i < 768; ++i) rgb[i] = eight_bit(colours[i]);
}

void scale_indices(const uint8_t* memory, frame_scale scale, std::vector<uint8_t>& out) {
  int width = scaled_width(scale), height = scaled_height(scale);
  out.resize(static_cast<size_t>(width) * height);
  std::vector<int> column = source_of(width, scale.across);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &out[static_cast<size_t>(y) * width];
    if (y % scale.down != 0) {
      std::memcpy(row, row - width, width);
      continue;
    }
    const uint8_t* source = memory + (y / scale.down) * vga_width;
    for (int x = 0; x < width; ++x) row[x] = source[column[x]];
  }
}

void frame_to_bgr0(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                   std::vector<uint8_t>& out) {
  uint8_t rgb[768];
  colour_table_to_rgb(colours, rgb);
  uint32_t pixel_of[256];
  for (int e = 0; e < 256; ++e) {
    uint8_t bytes[4] = {rgb[3 * e + 2], rgb[3 * e + 1], rgb[3 * e], 0};
    std::memcpy(&pixel_of[e], bytes, 4);
  }
  std::vector<uint8_t> indices;
  scale_indices(memory, scale, indices);
  out.resize(indices.size() * 4);
  for (size_t i = 0; i < indices.size(); ++i) std::memcpy(&out[4 * i], &pixel_of[indices[i]], 4);
}

void frame_to_yuv420(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                     std::vector<uint8_t>& out) {
  uint8_t rgb[768];
  colour_table_to_rgb(colours, rgb);
  yuv of[256];
  uint8_t luma_of[256];
  for (int e = 0; e < 256; ++e) {
    of[e] = yuv_of(&rgb[3 * e]);
    luma_of[e] = rounded(of[e].y);
  }
  std::vector<uint8_t> indices;
  scale_indices(memory, scale, indices);
  int width = scaled_width(scale), height = scaled_height(scale);
  size_t luma_size = indices.size(), chroma_size = luma_size / 4;
  out.resize(luma_size + 2 * chroma_size);
  for (size_t i = 0; i < luma_size; ++i) out[i] = luma_of[indices[i]];
  uint8_t* cb = &out[luma_size];
  uint8_t* cr = cb + chroma_size;
  for (int y = 0; y < height; y += 2) {
    const uint8_t* top = &indices[static_cast<size_t>(y) * width];
    const uint8_t* bottom = top + width;
    for (int x = 0; x < width; x += 2) {
      const yuv& a = of[top[x]];
      const yuv& b = of[top[x + 1]];
      const yuv& c = of[bottom[x]];
      const yuv& d = of[bottom[x + 1]];
      *cb++ = rounded((a.cb + b.cb + c.cb + d.cb) / 4);
      *cr++ = rounded((a.cr + b.cr + c.cr + d.cr) / 4);
    }
  }
}
