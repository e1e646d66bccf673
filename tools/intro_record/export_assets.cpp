#include "tools/intro_record/export_assets.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/font.h"
#include "assets/music_module.h"
#include "assets/picture_block.h"
#include "tools/common/output_file.h"

namespace {
struct exported_block {
  const char* file_name;
  const uint8_t* bytes;
  size_t size;
};

const exported_block blocks[] = {
    {"picture_block.bin", picture_block, sizeof picture_block},
    {"font_block.bin", font_block, sizeof font_block},
    {"music_module.hsc", music_module, music_module_size},
};
constexpr int block_count = sizeof blocks / sizeof blocks[0];
}  // namespace

bool export_assets(const std::string& dir, std::string& problem) {
  output_file files[block_count];
  for (int i = 0; i < block_count; ++i) {
    std::string path = dir + "/" + blocks[i].file_name;
    if (!files[i].open(path)) {
      problem = files[i].problem();
      return false;  // the files' destructors remove what was begun
    }
    std::fwrite(blocks[i].bytes, 1, blocks[i].size, files[i].stream());
  }
  for (int i = 0; i < block_count; ++i) {
    if (std::fflush(files[i].stream()) != 0 || std::ferror(files[i].stream())) {
      problem = std::string("could not write ") + dir + "/" + blocks[i].file_name + ": " + std::strerror(errno);
      return false;
    }
  }
  for (int i = 0; i < block_count; ++i) {
    if (!files[i].commit()) {
      problem = files[i].problem();
      return false;
    }
  }
  return true;
}
