#include "tools/intro_record/frame_image.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// The VGA column or row that each output column or row shows.
std::vector<int> source_of(int outputs, int factor) {
  std::vector<int> source(outputs);
  for (int i = 0; i < outputs; ++i) source[i] = i / factor;
  return source;
}

// BT.709 limited range, from 8-bit red, green and blue.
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

// Each colour's Y, Cb and Cr, rounded, and its Cb and Cr in 1/65536ths, so
// that the mean of four is a sum and a shift.
constexpr int chroma_fraction_bits = 16;

struct yuv_tables {
  uint8_t y[256], cb[256], cr[256];
  int32_t cb_fine[256], cr_fine[256];
};

void fill_yuv_tables(const uint8_t colours[vga_colour_table_size], yuv_tables& tables) {
  uint8_t rgb[vga_colour_table_size];
  colour_table_to_rgb(colours, rgb);
  for (int e = 0; e < 256; ++e) {
    yuv of = yuv_of(&rgb[3 * e]);
    tables.y[e] = rounded(of.y);
    tables.cb[e] = rounded(of.cb);
    tables.cr[e] = rounded(of.cr);
    tables.cb_fine[e] = static_cast<int32_t>(std::lround(of.cb * (1 << chroma_fraction_bits)));
    tables.cr_fine[e] = static_cast<int32_t>(std::lround(of.cr * (1 << chroma_fraction_bits)));
  }
}

// One VGA row widened `across` times through the table; the factor is fixed
// at compile time so that each pixel is a few plain stores.
template <int across>
void widen_row(const uint8_t* source, const uint8_t table[256], uint8_t* out) {
  for (int x = 0; x < vga_columns; ++x, out += across) {
    uint8_t value = table[source[x]];
    for (int i = 0; i < across; ++i) out[i] = value;
  }
}

using row_widener = void (*)(const uint8_t*, const uint8_t*, uint8_t*);
constexpr row_widener wideners[] = {widen_row<1>, widen_row<2>, widen_row<3>, widen_row<4>,
                                    widen_row<5>, widen_row<6>, widen_row<7>, widen_row<8>};
static_assert(std::size(wideners) == largest_scale_factor);

// The indices at this scale, each looked up in `table`: a VGA row is made
// once and copied for its other output rows.
void scale_through(const uint8_t* memory, frame_scale scale, const uint8_t table[256],
                   uint8_t* out) {
  int width = scaled_width(scale);
  row_widener widen = wideners[scale.across - 1];
  for (int y = 0; y < vga_rows; ++y) {
    uint8_t* row = out + static_cast<size_t>(y) * scale.down * width;
    widen(memory + y * vga_columns, table, row);
    for (int copy = 1; copy < scale.down; ++copy) std::memcpy(row + copy * width, row, width);
  }
}

// Where a chroma sample's 2x2 block can span two VGA pixels (odd factors):
// the mean of the four, rounded half up, as llround of the exact mean would.
void mean_chroma(const uint8_t* memory, frame_scale scale, const yuv_tables& tables, uint8_t* cb,
                 uint8_t* cr) {
  std::vector<uint8_t> indices;
  scale_indices(memory, scale, indices);
  int width = scaled_width(scale), height = scaled_height(scale);
  constexpr int shift = chroma_fraction_bits + 2;
  constexpr int32_t half = 1 << (shift - 1);
  for (int y = 0; y < height; y += 2) {
    const uint8_t* top = &indices[static_cast<size_t>(y) * width];
    const uint8_t* bottom = top + width;
    for (int x = 0; x < width; x += 2) {
      uint8_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
      *cb++ = static_cast<uint8_t>(
          (tables.cb_fine[a] + tables.cb_fine[b] + tables.cb_fine[c] + tables.cb_fine[d] + half) >>
          shift);
      *cr++ = static_cast<uint8_t>(
          (tables.cr_fine[a] + tables.cr_fine[b] + tables.cr_fine[c] + tables.cr_fine[d] + half) >>
          shift);
    }
  }
}
}  // namespace

void colour_table_to_rgb(const uint8_t colours[vga_colour_table_size],
                         uint8_t rgb[vga_colour_table_size]) {
  for (int i = 0; i < vga_colour_table_size; ++i) rgb[i] = vga_eight_bit_level(colours[i]);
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
    const uint8_t* source = memory + (y / scale.down) * vga_columns;
    for (int x = 0; x < width; ++x) row[x] = source[column[x]];
  }
}

void frame_to_bgr0(const uint8_t* memory, const uint8_t* colours, frame_scale scale,
                   std::vector<uint8_t>& out) {
  uint8_t rgb[vga_colour_table_size];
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
  yuv_tables tables;
  fill_yuv_tables(colours, tables);
  size_t luma_size = static_cast<size_t>(scaled_width(scale)) * scaled_height(scale);
  size_t chroma_size = luma_size / 4;
  out.resize(luma_size + 2 * chroma_size);
  uint8_t* cb = &out[luma_size];
  uint8_t* cr = cb + chroma_size;
  scale_through(memory, scale, tables.y, out.data());
  if (scale.across % 2 == 0 && scale.down % 2 == 0) {
    // Each chroma sample lies within one VGA pixel: the planes are the
    // picture at half the scale.
    frame_scale half{scale.across / 2, scale.down / 2};
    scale_through(memory, half, tables.cb, cb);
    scale_through(memory, half, tables.cr, cr);
  } else {
    mean_chroma(memory, scale, tables, cb, cr);
  }
}
