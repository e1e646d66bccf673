#include "converters/common/array_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
void write_bytes(std::FILE* out, const uint8_t* bytes, int size) {
  for (int i = 0; i < size; ++i)
    std::fprintf(out, "%u,%s", bytes[i], (i % 24 == 23 || i == size - 1) ? "\n" : "");
}

// `size_name` empty: the array's size is left to its contents and stated after it.
bool write_source(const std::string& path, const std::string& header, const std::string& name,
                  const std::string& size_name, const uint8_t* bytes, int size,
                  std::string& error) {
  std::string temporary = path + ".part-" + std::to_string(getpid());
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  std::fprintf(out, "// Generated at build time; edit the source it was made from instead.\n");
  std::fprintf(out, "#include \"%s\"\n\nconst uint8_t %s[%s] = {\n", header.c_str(), name.c_str(),
               size_name.c_str());
  write_bytes(out, bytes, size);
  std::fprintf(out, "};\n");
  if (size_name.empty())
    std::fprintf(out, "const size_t %s_size = sizeof %s;\n", name.c_str(), name.c_str());
  bool written = std::ferror(out) == 0;
  written = std::fclose(out) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  std::remove(temporary.c_str());
  return false;
}
}  // namespace

bool write_array_source(const std::string& path, const std::string& header, const std::string& name,
                        const std::string& size_name, const uint8_t* bytes, int size,
                        std::string& error) {
  return write_source(path, header, name, size_name, bytes, size, error);
}

bool write_sized_array_source(const std::string& path, const std::string& header,
                              const std::string& name, const uint8_t* bytes, int size,
                              std::string& error) {
  return write_source(path, header, name, "", bytes, size, error);
}
