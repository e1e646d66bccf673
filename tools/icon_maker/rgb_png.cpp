/*
 * Encodes an RGB buffer with libpng into a file named for this process, then renames it onto the
 * wanted path. A reader of that path therefore meets the old picture or the whole new one, and a
 * failed step removes the partial file.
 */
#include "tools/icon_maker/rgb_png.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>

namespace {
// libpng reports errors by longjmp; the setjmp sits in the one function that
// calls it, and owns nothing that needs destroying.
bool write_rows(std::FILE* file, int width, int height, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Any libpng error in the calls below jumps back here with a nonzero value, so one cleanup
  // serves them all.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding: at width 32, row 2 starts at byte 192.
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool save_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                  std::string& error) {
  std::string temporary = path + ".part-" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool written = file && write_rows(file, width, height, rgb.data());
  // Closing flushes the last buffered bytes, so its result counts too. It comes first in the test
  // so that the file is closed even after a failed encode.
  if (file) written = std::fclose(file) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path;
  std::remove(temporary.c_str());
  return false;
}
