#include "tools/common/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

bool write_text_file(const std::string& path, const std::string& contents, std::string& error) {
  std::string temporary = path + ".part-" + std::to_string(getpid());
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
  written = std::fclose(out) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  std::remove(temporary.c_str());
  return false;
}

bool read_text_file(const std::string& path, std::string& contents, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  contents = text.str();
  return true;
}
