// hsc-render run as a program, as its users run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/timer_tick.h"
#include "tests/sound/held_note_module.h"
#include "tests/sound/tool_runs.h"

namespace fs = std::filesystem;

namespace {
run_result render(const fs::path& dir, const std::string& arguments) {
  return run_program(HSC_RENDER, dir, arguments);
}

TEST(HscRender, LogNumbersTheStartsWritesTheTicksAndTheStop) {
  fs::path dir = fresh_directory("log");
  auto module = held_note_module(1);
  module[1587 + 18 + 2] = 46;  // row 1, channel 1: a second note, played at tick 3
  write_file(dir / "song.hsc", module);
  ASSERT_EQ(render(dir, "song.hsc --ticks 5 --opl-log song.log").status, 0);

  auto lines = read_chip_log(dir / "song.log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().tick, 0);
  std::vector<int> per_tick(7, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_LE(lines[i].tick, 6) << "no tick after the fifth runs";
    if (i > 0) {
      ASSERT_LE(lines[i - 1].tick, lines[i].tick) << "line " << i;
    }
    ++per_tick[lines[i].tick];
  }
  EXPECT_GT(per_tick[1], 0) << "row 0 is played at tick 1";
  EXPECT_GT(per_tick[3], 0) << "row 1 is played at tick 3";
  // The stop silences all nine channels, keyed off first, after the fifth tick.
  EXPECT_EQ(per_tick[6], 45);
  EXPECT_EQ(lines[lines.size() - 45].write, "b0 00");
}

TEST(HscRender, WavHoldsTheSoundUntilTheTickAfterTheLast) {
  fs::path dir = fresh_directory("wav");
  write_file(dir / "song.hsc", held_note_module(1));
  ASSERT_EQ(render(dir, "song.hsc --ticks 3 --wav song.wav").status, 0);

  auto samples = read_mono_wav(dir / "song.wav");
  EXPECT_EQ(samples.size(), size_t(timer_tick_first_sample(4, 48000)));
  int loudest = 0;
  for (int16_t s : samples) loudest = std::max(loudest, std::abs(int(s)));
  EXPECT_GT(loudest, 1000) << "the held note sounds";
}

struct refusal {
  const char* name;
  std::vector<uint8_t> module;
  const char* named_problem;
};

std::vector<uint8_t> with_order(std::vector<uint8_t> module, std::vector<uint8_t> order) {
  std::fill(module.begin() + 1536, module.begin() + 1587, 0);
  std::copy(order.begin(), order.end(), module.begin() + 1536);
  return module;
}

TEST(HscRender, RefusesWhatCannotBeAModuleWithOneLineAndNoFiles) {
  const refusal cases[] = {
      {"longer than any module", std::vector<uint8_t>(1587 + 128 * 1152 + 1, 0), "longer than 149043"},
      {"no whole number of patterns", std::vector<uint8_t>(2000, 0), "size 2000"},
      {"pattern beyond the module", with_order(held_note_module(1), {0, 3, 0xFF}), "pattern 3"},
      {"no end in the order list", with_order(held_note_module(1), {}), "no end or jump"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = fresh_directory("refused");
    write_file(dir / "bad.hsc", c.module);
    run_result result = render(dir, "bad.hsc --seconds 1 --wav out.wav --opl-log out.log");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors.find(c.named_problem), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"bad.hsc"});
  }
}

TEST(HscRender, RefusesAMissingFileByName) {
  fs::path dir = fresh_directory("missing");
  run_result result = render(dir, "absent.hsc --wav out.wav");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.errors.find("cannot read absent.hsc"), std::string::npos) << result.errors;
  EXPECT_FALSE(fs::exists(dir / "out.wav"));
}
}  // namespace
