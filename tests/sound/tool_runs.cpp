/*
 * Runs the sound tools through the shell in scratch directories and turns the files they leave
 * into values a test can compare. A test takes an empty directory, writes its input there, runs
 * the tool and then reads back the chip log or the WAV file. Both readers load the whole file
 * first and report a malformed one as a test failure instead of returning an error, so they belong
 * inside a running test.
 */
#include "tests/sound/tool_runs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/headless/headless.h"

namespace fs = std::filesystem;

fs::path fresh_directory(const std::string& name) {
  fs::path dir = fs::path(SOUND_TEST_WORK) / name;
  // Emptying it first removes what an earlier run, or an earlier case under the same name, left
  // behind.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

run_result run_program(const char* program, const fs::path& dir, const std::string& arguments) {
  // Standard error is kept beside the directory, not in it, so that tests listing the directory
  // see only the tool's files.
  fs::path errors = dir.parent_path() / (dir.filename().string() + ".stderr");
  std::string command = "cd '" + dir.string() + "' && '" + program + "' " + arguments + " 2> '" +
                        errors.string() + "' > /dev/null";
  int status = std::system(command.c_str());
  run_result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(errors)};
  fs::remove(errors);
  return result;
}

namespace {
// One line of the chip log, "TICK RR VV" (register and value in lower-case hex).
bool parse_log_line(const std::string& line, log_line& parsed) {
  size_t space = line.find(' ');
  if (space == 0 || space == std::string::npos) return false;
  // The first character that is no digit must be the first space, so a sign or a letter in the
  // tick is refused.
  if (line.find_first_not_of("0123456789") != space) return false;
  std::string write = line.substr(space + 1);
  auto hex = [&](size_t at) {
    return std::isxdigit(static_cast<unsigned char>(write[at])) && !std::isupper(write[at]);
  };
  // The length is tested first, which keeps the indexes used by hex() inside the string.
  if (write.size() != 5 || write[2] != ' ' || !hex(0) || !hex(1) || !hex(3) || !hex(4))
    return false;
  parsed = {std::stol(line.substr(0, space)), write};
  return true;
}
}  // namespace

std::vector<log_line> read_chip_log(const fs::path& path) {
  std::vector<log_line> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    log_line parsed;
    if (!parse_log_line(line, parsed)) {
      ADD_FAILURE() << "malformed line: " << line;
      continue;
    }
    lines.push_back(parsed);
  }
  return lines;
}

namespace {
uint32_t little_endian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  // Starts at the highest byte: 80 BB 00 00 gives 0xBB80, 48000.
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}
}  // namespace

std::vector<int16_t> read_mono_wav(const fs::path& path) {
  std::string wav = read_file(path);
  std::vector<int16_t> samples;
  // The fields below are read at fixed offsets within a 44-byte header.
  if (wav.size() < 44) {
    ADD_FAILURE() << path << " is too short for a WAV file";
    return samples;
  }
  uint32_t data_bytes = little_endian(wav, 40, 4);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(little_endian(wav, 4, 4), 36 + data_bytes);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(little_endian(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(little_endian(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(little_endian(wav, 24, 4), static_cast<uint32_t>(headless_sound_rate));
  EXPECT_EQ(little_endian(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(wav.size(), 44 + size_t(data_bytes));
  for (size_t at = 44; at + 1 < wav.size(); at += 2)
    samples.push_back(static_cast<int16_t>(little_endian(wav, at, 2)));
  return samples;
}
