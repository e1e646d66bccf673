#include "tools/hsc_render/module_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "music/hsc_module.h"

bool read_module_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    problem = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // One byte more than the largest module tells a file that is too long.
  bytes.resize(largest_module_size + 1);
  errno = 0;
  size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
  bool failed = std::ferror(file) != 0;
  int reason = errno ? errno : EIO;
  std::fclose(file);
  if (failed) {
    problem = "cannot read " + path + ": " + std::strerror(reason);
    return false;
  }
  if (size > largest_module_size) {
    problem = path + ": longer than " + std::to_string(largest_module_size) +
              " bytes, the size of a module with 128 patterns";
    return false;
  }
  bytes.resize(size);
  if (const char* fault = hsc_module_fault(bytes.data(), bytes.size())) {
    problem = path + ": not a module: " + fault;
    return false;
  }
  return true;
}
