#include "tools/common/png_writer.h"

#include <png.h>

#include <algorithm>

// libpng reports errors by longjmp; the setjmp sits in the one function that
// calls it, and owns nothing that needs destroying.
bool write_png(std::FILE* file, const png_picture& picture) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  if (picture.fast) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
  }
  bool indexed = picture.palette != nullptr;
  png_set_IHDR(png, info, picture.width, picture.height, 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_color entries[256];
    int count = std::clamp(picture.palette_entries, 1, 256);
    for (int e = 0; e < count; ++e)
      entries[e] = {picture.palette[3 * e], picture.palette[3 * e + 1], picture.palette[3 * e + 2]};
    png_set_PLTE(png, info, entries, count);
  }
  png_write_info(png, info);
  size_t row_bytes = static_cast<size_t>(picture.width) * (indexed ? 1 : 3);
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.pixels + y * row_bytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
