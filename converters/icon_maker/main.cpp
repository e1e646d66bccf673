// icon-maker TITLE.png X Y WIDTH OUT_DIR SIZE...: makes the program's icon
// from a part of the title picture, as OUT_DIR/<SIZE>.png for every size.
#include <cstdio>
#include <string>

#include "converters/common/indexed_png.h"
#include "converters/icon_maker/icon_image.h"
#include "tools/common/output_file.h"
#include "tools/common/png_writer.h"
#include "tools/common/whole_number.h"

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "icon-maker: %s\n", message.c_str());
  return 1;
}

bool save_icon(const std::string& path, int size, const std::vector<uint8_t>& rgb,
               std::string& error) {
  output_file file;
  png_picture picture{size, size, nullptr, rgb.data(), false};
  if (file.open(path) && write_png(file.stream(), picture) && file.commit()) return true;
  error = file.problem().empty() ? "cannot write " + path : file.problem();
  return false;
}

bool parse_int(const char* text, int& value) {
  long number = 0;
  if (!parse_whole_number(text, number, 4)) return false;
  value = static_cast<int>(number);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) return fail("usage: icon-maker TITLE.png X Y WIDTH OUT_DIR SIZE...");
  indexed_image picture;
  std::string error;
  if (!read_indexed_png(argv[1], picture, error)) return fail(error);
  picture_box box;
  if (!parse_int(argv[2], box.x) || !parse_int(argv[3], box.y) || !parse_int(argv[4], box.width) ||
      box.width < 6 || box.x + box.width > picture.width ||
      box.y + box_height(box) > picture.height)
    return fail("the box " + std::string(argv[2]) + " " + argv[3] + " " + argv[4] +
                " does not lie within the " + std::to_string(picture.width) + "x" +
                std::to_string(picture.height) + " picture");
  for (int i = 6; i < argc; ++i) {
    int size = 0;
    if (!parse_int(argv[i], size) || size < 1)
      return fail(std::string("not an icon size: ") + argv[i]);
    std::string path = std::string(argv[5]) + "/" + argv[i] + ".png";
    if (!save_icon(path, size, icon_pixels(picture, box, size), error)) return fail(error);
  }
  return 0;
}
