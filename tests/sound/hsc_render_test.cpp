// hsc-render run as a program, as its users run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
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
  test_module module = held_note_module(1);
  module.event(0, 1, 1, 46, 0);  // row 1, channel 1: a second note, played at tick 3
  write_file(dir / "song.hsc", module.bytes);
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
  write_file(dir / "song.hsc", held_note_module(1).bytes);
  ASSERT_EQ(render(dir, "song.hsc --ticks 3 --wav song.wav").status, 0);

  auto samples = read_mono_wav(dir / "song.wav");
  EXPECT_EQ(samples.size(), size_t(timer_tick_first_sample(4, headless_sound_rate)));
  int loudest = 0;
  for (int16_t s : samples) loudest = std::max(loudest, std::abs(int(s)));
  EXPECT_GT(loudest, 1000) << "the held note sounds";
}

struct refusal {
  const char* name;
  std::vector<uint8_t> module;
  const char* named_problem;
};

// The order list given, pattern 0 after it.
std::vector<uint8_t> with_order(test_module module, const std::vector<uint8_t>& order) {
  return module.order(order, 0).bytes;
}

TEST(HscRender, PlaysOnePassByDefaultEvenWhenPlayNeverReturnsToTheStart) {
  // Pattern rows last two ticks at the start's speed: 128 ticks a pattern.
  const struct {
    const char* name;
    std::vector<uint8_t> order;
    long pass_ticks;
  } cases[] = {
      {"the end of the order list leads back to the start", {0, 1, 0xFF}, 2 * 128},
      {"a jump back to the start", {0, 1, 0x80}, 2 * 128},
      {"a jump to the second position: the start is never heard again", {0, 1, 0, 0x81}, 3 * 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = fresh_directory("pass");
    write_file(dir / "song.hsc", with_order(held_note_module(2), c.order));
    ASSERT_EQ(render(dir, "--wav song.wav song.hsc").status, 0);
    EXPECT_EQ(read_mono_wav(dir / "song.wav").size(),
              size_t(timer_tick_first_sample(c.pass_ticks + 1, headless_sound_rate)));
  }
}

TEST(HscRender, RefusesWhatCannotBeAModuleWithOneLineAndNoFiles) {
  const refusal cases[] = {
      {"longer than any module",
       std::vector<uint8_t>(hsc_header_size + hsc_pattern_limit * hsc_pattern_size + 1, 0),
       "longer than 149043"},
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

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HscRender, RefusesAModuleItCannotReadWithTheReason) {
  fs::path dir = fresh_directory("unreadable");
  fs::create_directory(dir / "adir.hsc");
  const std::pair<const char*, const char*> cases[] = {
      {"absent.hsc --wav out.wav", "cannot read absent.hsc: No such file or directory"},
      {"adir.hsc --wav out.wav", "cannot read adir.hsc: Is a directory"},
  };
  for (auto [arguments, message] : cases) {
    run_result result = render(dir, arguments);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
  }
  EXPECT_EQ(entries(dir), std::vector<std::string>{"adir.hsc"});
}

TEST(HscRender, RefusesOneFileNamedTwiceAndKeepsWhatWasThere) {
  fs::path dir = fresh_directory("twice");
  write_file(dir / "song.hsc", held_note_module(1).bytes);
  write_file(dir / "kept.wav", {'o', 'l', 'd'});
  for (const char* arguments : {"song.hsc --wav kept.wav --opl-log ./kept.wav",
                                "song.hsc --wav new.wav --opl-log ../twice/new.wav",
                                "song.hsc --ticks 3 --wav ./song.hsc"}) {
    run_result result = render(dir, arguments);
    EXPECT_NE(result.status, 0) << arguments;
    EXPECT_NE(result.errors.find("are the same file"), std::string::npos) << result.errors;
    EXPECT_EQ(read_file(dir / "kept.wav"), "old");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"kept.wav", "song.hsc"})) << arguments;
  }
  EXPECT_EQ(read_file(dir / "song.hsc").size(), held_note_module(1).size());
}

// A long render stopped by each stop signal: what it had begun is removed,
// and it ends by that signal, as a shell expects.
TEST(HscRender, AStopSignalRemovesWhatWasBegunAndEndsByIt) {
  fs::path dir = fresh_directory("stopped");
  write_file(dir / "song.hsc", held_note_module(1).bytes);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(120);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 2);
      execl(HSC_RENDER, HSC_RENDER, "song.hsc", "--seconds", "36000", "--wav", "long.wav",
            "--opl-log", "long.log", static_cast<char*>(nullptr));
      _exit(121);
    }
    ASSERT_GT(child, 0);
    // Until the render is well under way: both temporary files are there. On a
    // loaded machine that takes as long as it takes; two minutes mean it never will.
    for (int waited = 0; entries(dir).size() < 3 && waited < 2400; ++waited) usleep(50000);
    EXPECT_EQ(entries(dir).size(), 3u) << "the render has begun both files";
    kill(child, number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"song.hsc"}) << "after signal " << number;
  }
}
}  // namespace
