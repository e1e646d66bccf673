#include "music/hsc_module.h"

#include <gtest/gtest.h>

#include "assets/music_module.h"
#include "tests/hsc_module_builder.h"

namespace {

TEST(ModuleCheck, RefusesSizesThatAreNotAWholeNumberOfPatterns) {
  struct {
    size_t size;
    const char* fault;
  } cases[] = {
      {0, "size 0 is not 1587 + 1152 x patterns"},
      {hsc_header_size - 1, "size 1586 is not 1587 + 1152 x patterns"},
      {hsc_header_size + hsc_pattern_size - 1, "size 2738 is not 1587 + 1152 x patterns"},
      {hsc_header_size + hsc_pattern_size + 1, "size 2740 is not 1587 + 1152 x patterns"},
      {hsc_header_size, "the module holds no pattern, but position 0 always plays one"},
  };
  std::vector<uint8_t> bytes(hsc_header_size + hsc_pattern_size + 1, 0xFF);
  for (auto c : cases) {
    const char* fault = hsc_module_fault(bytes.data(), c.size);
    ASSERT_NE(fault, nullptr) << c.size;
    EXPECT_STREQ(fault, c.fault);
  }
}

// Each case lists order entries by position; the others hold `rest`.
TEST(ModuleCheck, FollowsTheOrderListAsPlayDoes) {
  struct {
    int patterns;
    std::vector<std::pair<int, uint8_t>> entries;
    const char* fault;
    uint8_t rest = 0xFF;
  } cases[] = {
      {1, {{0, 0}, {1, 0xFF}}, nullptr},
      {5,
       {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 0xFF}},
       "order position 3 plays pattern 7, but the module holds 5 patterns"},
      {1, {{0, 1}}, "order position 0 plays pattern 1, but the module holds 1 patterns"},
      {1, {{0, 0xFF}}, "order position 0 plays pattern 255, but the module holds 1 patterns"},
      // A jump target is played as a pattern, whatever it holds.
      {2,
       {{0, 0}, {1, 0x82}, {2, 0xFF}},
       "order position 2 plays pattern 255, but the module holds 2 patterns"},
      {2,
       {{0, 0}, {1, 0x81}},
       "order position 1 plays pattern 129, but the module holds 2 patterns"},
      {2, {{0, 1}, {1, 0x83}, {2, 9}, {3, 0}, {4, 0x80 + 48}, {48, 1}, {49, 0x80 + 3}}, nullptr},
      {2, {{0, 0}, {1, 0x80 + 49}, {49, 9}, {50, 9}}, nullptr},
      // What play never reaches is not looked at.
      {1, {{0, 0}, {1, 0xFF}, {2, 99}}, nullptr},
      // Play that runs through position 50 would read past the order list.
      {1,
       {},
       "order position 50 plays pattern 0, and no end or jump follows it within the 51 positions",
       0},
      {3,
       {{0, 2}, {1, 0x80 + 45}, {50, 1}},
       "order position 50 plays pattern 1, and no end or jump follows it within the 51 positions",
       0},
  };
  for (auto& c : cases) {
    test_module module{c.patterns};
    for (int position = 0; position < 51; ++position) module.order_entry(position, c.rest);
    for (auto [position, entry] : c.entries) module.order_entry(position, entry);
    const char* fault = hsc_module_fault(module.data(), module.bytes.size());
    EXPECT_STREQ(fault, c.fault);
  }
}

TEST(ModuleCheck, TakesTheCompiledInSong) {
  EXPECT_EQ(hsc_module_fault(music_module, music_module_size), nullptr);
}

}  // namespace
