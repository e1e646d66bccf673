// hsc-render run as a program, as its users run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timer_tick.h"
#include "test_module.h"

namespace fs = std::filesystem;

namespace {
struct run_result {
  int status;
  std::string errors;
};

fs::path fresh_directory(const std::string& name) {
  fs::path dir = fs::path(SOUND_TEST_WORK) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

run_result render(const fs::path& dir, const std::string& arguments) {
  fs::path errors = dir / "stderr.txt";
  std::string command = "cd '" + dir.string() + "' && '" HSC_RENDER "' " + arguments + " 2> '" +
                        errors.string() + "' > /dev/null";
  int status = std::system(command.c_str());
  run_result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(errors)};
  fs::remove(errors);
  return result;
}

struct log_line {
  long tick;
  std::string write;  // "<reg> <value>"
};

std::vector<log_line> read_log(const fs::path& path) {
  std::vector<log_line> lines;
  std::istringstream in(read_file(path));
  const std::regex format("(\\d+) ([0-9a-f]{2} [0-9a-f]{2})");
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(std::regex_match(line, match, format)) << "malformed line: " << line;
    lines.push_back({std::stol(match[1]), match[2]});
  }
  return lines;
}

TEST(HscRender, LogNumbersTheStartsWritesTheTicksAndTheStop) {
  fs::path dir = fresh_directory("log");
  auto module = held_note_module(1);
  module[1587 + 18 + 2] = 46;  // row 1, channel 1: a second note, played at tick 3
  write_file(dir / "song.hsc", module);
  ASSERT_EQ(render(dir, "song.hsc --ticks 5 --opl-log song.log").status, 0);

  auto lines = read_log(dir / "song.log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().tick, 0);
  std::vector<int> per_tick(7, 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_LE(lines[i].tick, 6) << "no tick after the fifth runs";
    if (i > 0) ASSERT_LE(lines[i - 1].tick, lines[i].tick) << "line " << i;
    ++per_tick[lines[i].tick];
  }
  EXPECT_GT(per_tick[1], 0) << "row 0 is played at tick 1";
  EXPECT_GT(per_tick[3], 0) << "row 1 is played at tick 3";
  // The stop silences all nine channels, keyed off first, after the fifth tick.
  EXPECT_EQ(per_tick[6], 45);
  EXPECT_EQ(lines[lines.size() - 45].write, "b0 00");
}

uint32_t little_endian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(HscRender, WavHoldsTheSoundUntilTheTickAfterTheLast) {
  fs::path dir = fresh_directory("wav");
  write_file(dir / "song.hsc", held_note_module(1));
  ASSERT_EQ(render(dir, "song.hsc --ticks 3 --wav song.wav").status, 0);

  std::string wav = read_file(dir / "song.wav");
  const uint32_t samples = static_cast<uint32_t>(timer_tick_first_sample(4, 48000));
  ASSERT_EQ(wav.size(), 44 + 2 * samples);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(little_endian(wav, 4, 4), 36 + 2 * samples);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(little_endian(wav, 20, 2), 1u);   // PCM
  EXPECT_EQ(little_endian(wav, 22, 2), 1u);   // mono
  EXPECT_EQ(little_endian(wav, 24, 4), 48000u);
  EXPECT_EQ(little_endian(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(little_endian(wav, 40, 4), 2 * samples);
  int loudest = 0;
  for (uint32_t i = 0; i < samples; ++i)
    loudest = std::max(loudest, std::abs(static_cast<int16_t>(little_endian(wav, 44 + 2 * i, 2))));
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
