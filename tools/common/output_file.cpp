#include "tools/common/output_file.h"

#include <unistd.h>

bool output_file::open(const std::string& path) {
  path_ = path;
  temporary_ = path + ".part-" + std::to_string(getpid());
  stream_ = std::fopen(temporary_.c_str(), "wb");
  return stream_ != nullptr;
}

bool output_file::commit() {
  if (!stream_) return false;
  bool written = std::ferror(stream_) == 0;
  written = std::fclose(stream_) == 0 && written;
  stream_ = nullptr;
  if (written && std::rename(temporary_.c_str(), path_.c_str()) == 0) return true;
  std::remove(temporary_.c_str());
  return false;
}

void output_file::abandon() {
  if (!stream_) return;
  std::fclose(stream_);
  stream_ = nullptr;
  std::remove(temporary_.c_str());
}
