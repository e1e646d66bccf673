// text-art-converter: a release's text art, from UTF-8 in the tree to the
// code page 437 bytes with CR LF line ends that Windows readers and
// BBS file lists expect.
//   text-art-converter SOURCE OUT COLUMNS[xLINES] [NAME=VALUE]...
// fills each @name@ with the show's closing lines, the settings inside them
// and the values given, and refuses art wider than COLUMNS or longer than
// LINES, naming the line.
#include <cstdio>
#include <string>

#include "converters/common/text_file.h"
#include "converters/text_art_converter/text_art.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "text-art-converter: %s\n", message.c_str());
  return 1;
}

bool read_page(const std::string& text, text_art_page& page) {
  int used = 0;
  page.lines = 0;
  if (std::sscanf(text.c_str(), "%dx%d%n", &page.columns, &page.lines, &used) == 2 &&
      used == static_cast<int>(text.size()))
    return page.columns > 0 && page.lines > 0;
  return std::sscanf(text.c_str(), "%d%n", &page.columns, &used) == 1 &&
         used == static_cast<int>(text.size()) && page.columns > 0;
}
}  // namespace

int main(int argc, char** argv) {
  text_art_page page;
  if (argc < 4 || !read_page(argv[3], page))
    return fail("usage: text-art-converter SOURCE OUT COLUMNS[xLINES] [NAME=VALUE]...");
  std::string source_path = argv[1], out = argv[2], source, bytes, error;
  text_values values = closing_line_values();
  if (!add_text_values(argc - 4, argv + 4, values, error)) return fail(error);
  if (!read_text_file(source_path, source, error)) return fail(error);
  if (!make_text_art(source, values, page, bytes, error))
    return fail(base_name(source_path) + ": " + error);
  if (!write_text_file(out, bytes, error)) return fail(error);
  return 0;
}
