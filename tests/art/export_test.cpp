#include <gtest/gtest.h>

#include "assets/font.h"
#include "assets/music_module.h"
#include "assets/picture_block.h"
#include "tests/art/art_fixture.h"

using namespace art_test;
namespace fs = std::filesystem;

namespace {
std::string bytes_of(const uint8_t* block, int size) {
  return std::string(reinterpret_cast<const char*>(block), size);
}

TEST(ExportAssets, WritesTheCompiledInBlocksByteForByteAndExitsWithoutTheShow) {
  fs::path dir = scratch("export");
  run_result result =
      run(quoted(INTRO_RECORD) + " --export-assets " + quoted(dir) + " >" + quoted(dir / "out.txt"),
          dir);
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(read_file(dir / "out.txt"), "") << "the show ran";
  EXPECT_EQ(read_file(dir / "picture_block.bin"), bytes_of(picture_block, picture_block_size));
  EXPECT_EQ(read_file(dir / "font_block.bin"), bytes_of(font_block, font_block_size));
  EXPECT_EQ(read_file(dir / "music_module.hsc"), bytes_of(music_module, music_module_size));
}

TEST(ExportAssets, MakesAMissingFolderButNotAMissingParent) {
  fs::path dir = scratch("export_missing");
  run_result made = run(quoted(INTRO_RECORD) + " --export-assets " + quoted(dir / "new"), dir);
  EXPECT_EQ(made.status, 0) << made.errors;
  EXPECT_EQ(read_file(dir / "new" / "font_block.bin"), bytes_of(font_block, font_block_size));

  run_result refused =
      run(quoted(INTRO_RECORD) + " --export-assets " + quoted(dir / "absent" / "new"), dir);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.errors.find((dir / "absent" / "new").string() + ": cannot make it"),
            std::string::npos)
      << refused.errors;
  EXPECT_FALSE(fs::exists(dir / "absent"));
}
}  // namespace
