#pragma once
// Running the sound tools as programs, and reading what they write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct run_result {
  int status;
  std::string errors;  // standard error
};

// An empty directory of this name under the tests' work area.
std::filesystem::path fresh_directory(const std::string& name);

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string read_file(const std::filesystem::path& path);

// Runs the program in `dir` with the arguments (shell words), its standard output discarded.
run_result run_program(const char* program, const std::filesystem::path& dir,
                       const std::string& arguments);

struct log_line {
  long tick;
  std::string write;  // "<reg> <value>"
};

// The lines of a chip-write log; a malformed line fails the test.
std::vector<log_line> read_chip_log(const std::filesystem::path& path);

// The samples of a 16-bit mono PCM WAV file at the headless machine's rate;
// anything else fails the test.
std::vector<int16_t> read_mono_wav(const std::filesystem::path& path);
