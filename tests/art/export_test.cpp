#include <gtest/gtest.h>

#include "assets/font.h"
#include "assets/music_module.h"
#include "assets/picture_block.h"
#include "tests/art/art_fixture.h"

using namespace art_test;
namespace fs = std::filesystem;

namespace {
std::string bytes_of(const uint8_t* block, int size) { return std::string(reinterpret_cast<const char*>(block), size); }

TEST(ExportAssets, WritesTheCompiledInBlocksByteForByteAndExitsWithoutTheShow) {
  fs::path dir = scratch("export");
  run_result result = run(std::string(INTRO_RECORD) + " --export-assets " + quoted(dir) + " >" + quoted(dir / "out.txt"), dir);
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(read_file(dir / "out.txt"), "") << "the show ran";
  EXPECT_EQ(read_file(dir / "picture_block.bin"), bytes_of(picture_block, picture_block_size));
  EXPECT_EQ(read_file(dir / "font_block.bin"), bytes_of(font_block, font_block_size));
  EXPECT_EQ(read_file(dir / "music_module.hsc"), bytes_of(music_module, music_module_size));
}

TEST(ExportAssets, AMissingFolderIsNamedAndNothingIsWritten) {
  fs::path dir = scratch("export_missing");
  run_result result = run(std::string(INTRO_RECORD) + " --export-assets " + quoted(dir / "absent"), dir);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.errors.find((dir / "absent" / "picture_block.bin").string()), std::string::npos) << result.errors;
  EXPECT_TRUE(fs::is_empty(dir));
}
}  // namespace
