#include "converters/common/indexed_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace {
const char* colour_type_name(int type) {
  switch (type) {
    case PNG_COLOR_TYPE_GRAY: return "greyscale";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "greyscale with alpha";
    case PNG_COLOR_TYPE_RGB: return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
    default: return "of an unknown colour type";
  }
}

struct png_reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  ~png_reader() {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

// libpng reports faults by longjmp; the message of the last is kept for our own.
struct png_error_state {
  char message[256];
};
png_error_state state;

void keep_png_error(png_structp png, png_const_charp message) {
  std::snprintf(state.message, sizeof state.message, "%s", message);
  png_longjmp(png, 1);
}
void ignore_png_warning(png_structp, png_const_charp) {}

bool read_rows(png_reader& r, indexed_image& image) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + y * image.width;
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);
  return true;
}
}  // namespace

bool read_indexed_png(const std::string& path, indexed_image& image, std::string& error) {
  png_reader r;
  r.file = std::fopen(path.c_str(), "rb");
  if (!r.file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t signature[8] = {};
  if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = path + " is not a PNG file";
    return false;
  }
  r.png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, keep_png_error, ignore_png_warning);
  r.info = png_create_info_struct(r.png);
  if (setjmp(png_jmpbuf(r.png))) {
    error = path + " is damaged: " + state.message;
    return false;
  }
  png_init_io(r.png, r.file);
  png_set_sig_bytes(r.png, 8);
  png_read_info(r.png, r.info);
  int type = png_get_color_type(r.png, r.info);
  int depth = png_get_bit_depth(r.png, r.info);
  if (type != PNG_COLOR_TYPE_PALETTE) {
    error = path + " is " + colour_type_name(type) + ", not an indexed-colour (palette) PNG";
    return false;
  }
  if (depth != 8) {
    error = path + " has " + std::to_string(depth) + "-bit indices, expected 8-bit ones";
    return false;
  }
  if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE)
    png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(r.png, r.info, &colours, &count);
  image.width = static_cast<int>(png_get_image_width(r.png, r.info));
  image.height = static_cast<int>(png_get_image_height(r.png, r.info));
  image.palette.clear();
  for (int e = 0; e < count; ++e)
    image.palette.insert(image.palette.end(), {colours[e].red, colours[e].green, colours[e].blue});
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (!read_rows(r, image)) {
    error = path + " is damaged: " + state.message;
    return false;
  }
  return true;
}
