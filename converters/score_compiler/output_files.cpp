/*
 * Puts the raw module in a temporary file, has the C++ source written, and only then renames the
 * raw file into place. The rename comes last so that a failure with the source leaves the raw
 * file's final path untouched.
 */
#include "converters/score_compiler/output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "converters/common/array_source.h"

namespace {
// The suffix keeps the file in the same directory, so the rename stays within one file system, and
// the process id keeps parallel runs apart.
std::string temporary_name(const std::string& path) {
  return path + ".part-" + std::to_string(getpid());
}

bool write_whole(const std::string& path, const void* bytes, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "score-compiler: cannot write %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  bool written = std::fwrite(bytes, 1, size, file) == size;
  // Closing flushes buffered bytes and can itself fail. It stands first in the condition so that
  // the file is closed even after a short write.
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "score-compiler: could not write all of %s\n", path.c_str());
    std::remove(path.c_str());
  }
  return written;
}
}  // namespace

bool write_module_files(const std::vector<uint8_t>& module, const std::string& cpp_path,
                        const std::string& hsc_path) {
  std::string hsc_temporary = temporary_name(hsc_path);
  if (!write_whole(hsc_temporary, module.data(), module.size())) return false;
  std::string problem;
  if (!write_sized_array_source(cpp_path, "assets/music_module.h", "music_module", module.data(),
                                static_cast<int>(module.size()), problem)) {
    std::fprintf(stderr, "score-compiler: %s\n", problem.c_str());
    std::remove(hsc_temporary.c_str());
    return false;
  }
  if (std::rename(hsc_temporary.c_str(), hsc_path.c_str()) != 0) {
    std::fprintf(stderr, "score-compiler: cannot write %s: %s\n", hsc_path.c_str(),
                 std::strerror(errno));
    std::remove(hsc_temporary.c_str());
    // The source is already complete here, but without its raw counterpart it must go too.
    std::remove(cpp_path.c_str());
    return false;
  }
  return true;
}
