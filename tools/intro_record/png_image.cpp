#include "tools/intro_record/png_image.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/common/output_file.h"

namespace {
// libpng reports errors by longjmp; the setjmp sits in the one function that
// calls it, and owns nothing that needs destroying.
bool write_png_rows(std::FILE* file, int width, int height, const uint8_t* rgb,
                    const std::vector<uint8_t>& indices) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Flat colour areas compress well without filters, and quickly.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  for (int e = 0; e < 256; ++e) entries[e] = {rgb[3 * e], rgb[3 * e + 1], rgb[3 * e + 2]};
  png_set_PLTE(png, info, entries, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, &indices[static_cast<size_t>(y) * width]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool write_frame_png(std::FILE* file, const uint8_t* memory, const uint8_t* colours,
                     frame_scale scale) {
  uint8_t rgb[768];
  colour_table_to_rgb(colours, rgb);
  std::vector<uint8_t> indices;
  scale_indices(memory, scale, indices);
  return write_png_rows(file, scaled_width(scale), scaled_height(scale), rgb, indices);
}

bool save_frame_png(const std::string& path, const uint8_t* memory, const uint8_t* colours,
                    frame_scale scale, std::string& error) {
  output_file file;
  if (!file.open(path)) {
    error = file.problem();
    return false;
  }
  if (!write_frame_png(file.stream(), memory, colours, scale)) {
    error = "cannot write " + path;
    return false;
  }
  if (!file.commit()) {
    error = file.problem();
    return false;
  }
  return true;
}
