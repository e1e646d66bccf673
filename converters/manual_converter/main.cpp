// manual-converter SOURCE PACKAGE PAGE [HELP SYMBOL]: turns a manual's source
// into its man page, and optionally into a header that defines the program's
// --help text as the string SYMBOL, so that the two cannot drift apart.
#include <cstdio>
#include <string>

#include "converters/common/text_file.h"
#include "converters/manual_converter/help_text.h"
#include "converters/manual_converter/manual_source.h"
#include "converters/manual_converter/roff_page.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "manual-converter: %s\n", message.c_str());
  return 1;
}

std::string c_string_lines(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size() - 1;
    out += "    \"";
    for (size_t i = start; i < end; ++i) {
      if (text[i] == '"' || text[i] == '\\') out += '\\';
      out += text[i];
    }
    out += text[end] == '\n' ? "\\n\"\n" : "\"\n";
    start = end + 1;
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6)
    return fail("usage: manual-converter SOURCE PACKAGE PAGE [HELP SYMBOL]");
  std::string source, error;
  if (!read_text_file(argv[1], source, error)) return fail(error);
  manual_source manual;
  if (!parse_manual_source(source, manual, error)) return fail(std::string(argv[1]) + ": " + error);

  std::string page;
  if (!roff_page(manual, argv[2], page, error)) return fail(std::string(argv[1]) + ": " + error);
  if (argc == 6) {
    std::string help;
    if (!help_text(manual, help, error)) return fail(std::string(argv[1]) + ": " + error);
    std::string header =
        "// Generated at build time from the manual's source; edit that instead.\n"
        "#pragma once\n\ninline constexpr char " +
        std::string(argv[5]) + "[] =\n" + c_string_lines(help) + "    ;\n";
    if (!write_text_file(argv[4], header, error)) return fail(error);
  }
  if (!write_text_file(argv[3], page, error)) return fail(error);
  return 0;
}
