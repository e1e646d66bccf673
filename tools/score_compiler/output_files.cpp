/*
 * Turns a module's bytes into C++ array source and writes that text and the raw bytes to two
 * paths. Both go out in full under temporary names before either is renamed, so a failed write
 * leaves existing outputs untouched. Failures are printed to stderr and returned as false.
 */
#include "tools/score_compiler/output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The suffix keeps the file in the target's directory, so the rename stays within one filesystem.
std::string temporary_name(const std::string& path) { return path + ".part-" + std::to_string(getpid()); }

std::string cpp_source(const std::vector<uint8_t>& module) {
  std::string text =
      "// Generated from the song's score by score-compiler; edit the score instead.\n"
      "#include \"assets/music_module.h\"\n\n"
      "const uint8_t music_module[music_module_size] = {\n";
  // Exactly fits the longest piece: three spaces, "255", a comma and the terminating null make 8.
  char number[8];
  for (size_t i = 0; i < module.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%u,", i % 24 == 0 ? "   " : "", module[i]);
    text += " ";
    text += number;
    if (i % 24 == 23 || i + 1 == module.size()) text += "\n";
  }
  return text + "};\n";
}

bool write_whole(const std::string& path, const void* bytes, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "score-compiler: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool written = std::fwrite(bytes, 1, size, file) == size;
  // fclose flushes buffered bytes and can fail itself, so it is called first, even after a short
  // write.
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
  std::string cpp_temporary = temporary_name(cpp_path);
  std::string hsc_temporary = temporary_name(hsc_path);
  std::string source = cpp_source(module);
  if (!write_whole(cpp_temporary, source.data(), source.size())) return false;
  if (!write_whole(hsc_temporary, module.data(), module.size())) {
    std::remove(cpp_temporary.c_str());
    return false;
  }
  if (std::rename(hsc_temporary.c_str(), hsc_path.c_str()) != 0) {
    std::fprintf(stderr, "score-compiler: cannot write %s: %s\n", hsc_path.c_str(), std::strerror(errno));
    std::remove(hsc_temporary.c_str());
    std::remove(cpp_temporary.c_str());
    return false;
  }
  if (std::rename(cpp_temporary.c_str(), cpp_path.c_str()) != 0) {
    std::fprintf(stderr, "score-compiler: cannot write %s: %s\n", cpp_path.c_str(), std::strerror(errno));
    std::remove(cpp_temporary.c_str());
    // The rename above has already replaced any earlier file here, so this removes the new one.
    std::remove(hsc_path.c_str());
    return false;
  }
  return true;
}
