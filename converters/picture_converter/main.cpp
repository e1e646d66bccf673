// picture_converter TITLE.png NUMBER_GLYPHS.txt DIAL_IN_NUMBER OUT.cpp: checks
// the title picture, draws the dial-in number into it and writes the result
// as the C++ definition of picture_block.
#include <cstdio>
#include <string>

#include "assets/picture_block.h"
#include "converters/common/array_source.h"
#include "converters/common/indexed_png.h"
#include "converters/common/text_file.h"
#include "converters/picture_converter/number_glyphs.h"
#include "converters/picture_converter/title_facts.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "picture_converter: %s\n", message.c_str());
  return 1;
}

// The block holds 6-bit levels where the PNG holds 8-bit components.
void fill_block(const indexed_image& image, uint8_t* block) {
  for (int i = 0; i < picture_palette_size; ++i)
    block[i] = static_cast<uint8_t>(six_bit_level(image.palette[i]));
  for (size_t i = 0; i < image.pixels.size(); ++i)
    block[picture_palette_size + i] = image.pixels[i];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5)
    return fail("usage: picture_converter TITLE.png NUMBER_GLYPHS.txt DIAL_IN_NUMBER OUT.cpp");
  std::string title_name = base_name(argv[1]);
  std::string error, glyph_text;
  indexed_image image;
  number_glyphs glyphs;
  if (!read_indexed_png(argv[1], image, error) || !check_title_palette(image, title_name, error) ||
      !check_title_pixels(image, title_name, error))
    return fail(error);
  if (!read_text_file(argv[2], glyph_text, error) ||
      !read_number_glyphs(glyph_text, base_name(argv[2]), glyphs, error))
    return fail(error);
  if (!draw_number(image, glyphs, argv[3], error) ||
      !check_all_indices_used(image, title_name, error))
    return fail(error);

  static uint8_t block[picture_block_size];
  fill_block(image, block);
  if (!write_array_source(argv[4], "assets/picture_block.h", "picture_block", "picture_block_size",
                          block, picture_block_size, error))
    return fail(error);
  return 0;
}
