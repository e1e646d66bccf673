#include "tools/intro_record/export_assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/font.h"
#include "assets/music_module.h"
#include "assets/picture_block.h"
#include "tools/common/folders.h"
#include "tools/common/output_file.h"
#include "tools/common/run_outputs.h"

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

// The files stay until the run ends, which may come from a failed write or
// a stop signal inside any of them.
struct export_state {
  std::string made_directory;  // made for the files, removed if they are not kept
  output_file files[block_count];
};
export_state exported;
}  // namespace

void export_assets(const std::string& dir) {
  // A missing folder is made, as --png-dir makes its own; its parent must exist.
  std::string reason;
  if (make_folder(dir, reason)) {
    exported.made_directory = dir;
    run_output_add({nullptr, nullptr, [] { rmdir(exported.made_directory.c_str()); }});
  } else if (errno != EEXIST) {
    run_fail("--export-assets " + dir + ": cannot make it: " + reason);
  }
  for (int i = 0; i < block_count; ++i) {
    output_file& file = exported.files[i];
    if (!file.open(dir + "/" + blocks[i].file_name)) run_fail(file.problem());
    run_output_add_file(file);
    std::fwrite(blocks[i].bytes, 1, blocks[i].size, file.stream());
  }
  run_outputs_keep();
}
