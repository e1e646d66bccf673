#pragma once
// Runs the art's tools on files in a scratch folder of their own.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace art_test {
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh, empty folder for one test.
inline std::filesystem::path scratch(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ART_WORK) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct run_result {
  int status;
  std::string errors;
};

// Runs the command line with its standard error kept in `dir`.
inline run_result run(const std::string& command, const std::filesystem::path& dir) {
  std::filesystem::path errors = dir / "stderr.txt";
  int status = std::system((command + " 2>'" + errors.string() + "'").c_str());
  run_result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(errors)};
  std::filesystem::remove(errors);
  return result;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
}  // namespace art_test
