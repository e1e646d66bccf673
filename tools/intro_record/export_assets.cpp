#include "tools/intro_record/export_assets.h"

#include <sys/stat.h>
#include <unistd.h>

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

bool write_blocks(const std::string& dir, std::string& problem) {
  output_file files[block_count];
  for (int i = 0; i < block_count; ++i) {
    std::string path = dir + "/" + blocks[i].file_name;
    if (!files[i].open(path)) {
      problem = files[i].problem();
      return false;  // the files' destructors remove what was begun
    }
    std::fwrite(blocks[i].bytes, 1, blocks[i].size, files[i].stream());
  }
  // All of them or none: each is finished before the first takes its name.
  for (int i = 0; i < block_count; ++i) {
    if (!files[i].finish()) {
      problem = files[i].problem();
      return false;
    }
  }
  for (int i = 0; i < block_count; ++i) {
    if (!files[i].keep()) {
      problem = files[i].problem();
      return false;
    }
  }
  return true;
}
}  // namespace

bool export_assets(const std::string& dir, std::string& problem) {
  // A missing folder is made, as --png-dir makes its own; its parent must exist.
  bool made = mkdir(dir.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) {
    problem = "--export-assets " + dir + ": cannot make it: " + std::strerror(errno);
    return false;
  }
  if (write_blocks(dir, problem)) return true;
  if (made) rmdir(dir.c_str());
  return false;
}
