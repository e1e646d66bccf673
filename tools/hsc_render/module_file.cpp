#include "tools/hsc_render/module_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "music/hsc_module.h"
#include "tools/common/command_line.h"

bool read_module_file(const std::string& name, std::vector<uint8_t>& bytes, std::string& problem) {
  bool from_input = is_standard_stream(name);
  const std::string path = from_input ? "standard input" : name;  // as messages name it
  std::FILE* file = from_input ? stdin : std::fopen(name.c_str(), "rb");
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
  if (!from_input) std::fclose(file);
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
