// font_converter FONT.txt OUT.cpp: checks the font's text art and writes it
// as the C++ definition of font_block.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "assets/font.h"
#include "tools/common/array_source.h"
#include "tools/font_converter/font_sheet.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "font_converter: %s\n", message.c_str());
  return 1;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: font_converter FONT.txt OUT.cpp");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[1]);
  std::stringstream text;
  text << in.rdbuf();

  static uint8_t block[font_block_size];
  std::string error;
  if (!read_font_sheet(text.str(), base_name(argv[1]), block, error)) return fail(error);
  if (!write_array_source(argv[2], "assets/font.h", "font_block", "font_block_size", block,
                          font_block_size, error))
    return fail(error);
  return 0;
}
