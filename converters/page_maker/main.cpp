// page-maker: what the web page is made of at build time.
//   page-maker font FONT.psf[.gz] OUT.png
//     the text-mode face as a sheet of 16 x 16 character cells
//   page-maker page TEMPLATE OUT [NAME=VALUE]...
//     the page with its @name@s filled: the show's closing lines and the values given
#include <cstdio>
#include <string>

#include "converters/common/text_file.h"
#include "converters/page_maker/page_template.h"
#include "converters/page_maker/text_mode_font.h"
#include "tools/common/output_file.h"
#include "tools/common/png_writer.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "page-maker: %s\n", message.c_str());
  return 1;
}

int make_font_sheet(const std::string& font_path, const std::string& out) {
  text_mode_font font;
  std::string error;
  if (!read_text_mode_font(font_path, font, error)) return fail(error);
  std::vector<uint8_t> sheet = text_font_sheet(font);
  uint8_t palette[256 * 3] = {};
  palette[3] = palette[4] = palette[5] = 0xaa;  // the text mode's light grey on black
  output_file file;
  png_picture picture{text_sheet_columns * text_cell_width, 256 / text_sheet_columns * font.height,
                      palette, sheet.data(), false};
  if (!file.open(out) || !write_png(file.stream(), picture) || !file.commit())
    return fail(file.problem().empty() ? "cannot write " + out : file.problem());
  return 0;
}

int make_page(const std::string& template_path, const std::string& out, int count,
              char** settings) {
  page_values values = closing_line_values();
  std::string page, filled, error;
  if (!add_text_values(count, settings, values, error)) return fail(error);
  if (!read_text_file(template_path, page, error)) return fail(error);
  if (!fill_page_template(page, values, filled, error))
    return fail(base_name(template_path) + ": " + error);
  if (!write_text_file(out, filled, error)) return fail(error);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::string job = argc > 1 ? argv[1] : "";
  if (job == "font" && argc == 4) return make_font_sheet(argv[2], argv[3]);
  if (job == "page" && argc >= 4) return make_page(argv[2], argv[3], argc - 4, argv + 4);
  return fail(
      "usage: page-maker font FONT.psf[.gz] OUT.png | page-maker page TEMPLATE OUT "
      "[NAME=VALUE]...");
}
