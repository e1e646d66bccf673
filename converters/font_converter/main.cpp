// font_converter FONT.txt OUT.cpp: checks the font's text art and writes it
// as the C++ definition of font_block.
#include <cstdio>
#include <string>

#include "assets/font.h"
#include "converters/common/array_source.h"
#include "converters/common/text_file.h"
#include "converters/font_converter/font_sheet.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "font_converter: %s\n", message.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: font_converter FONT.txt OUT.cpp");
  std::string error, text;
  if (!read_text_file(argv[1], text, error)) return fail(error);

  static uint8_t block[font_block_size];
  if (!read_font_sheet(text, base_name(argv[1]), block, error)) return fail(error);
  if (!write_array_source(argv[2], "assets/font.h", "font_block", "font_block_size", block,
                          font_block_size, error))
    return fail(error);
  return 0;
}
