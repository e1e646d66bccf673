#include "converters/common/array_source.h"

#include "tools/common/output_file.h"

namespace {
void write_bytes(std::FILE* out, const uint8_t* bytes, int size) {
  for (int i = 0; i < size; ++i)
    std::fprintf(out, "%u,%s", bytes[i], (i % 24 == 23 || i == size - 1) ? "\n" : "");
}

// `size_name` empty: the array's size is left to its contents and stated after it.
void print_source(std::FILE* out, const std::string& header, const std::string& name,
                  const std::string& size_name, const uint8_t* bytes, int size) {
  std::fprintf(out, "// Generated at build time; edit the source it was made from instead.\n");
  std::fprintf(out, "#include \"%s\"\n\nconst uint8_t %s[%s] = {\n", header.c_str(), name.c_str(),
               size_name.c_str());
  write_bytes(out, bytes, size);
  std::fprintf(out, "};\n");
  if (size_name.empty())
    std::fprintf(out, "const size_t %s_size = sizeof %s;\n", name.c_str(), name.c_str());
}

bool write_source(const std::string& path, const std::string& header, const std::string& name,
                  const std::string& size_name, const uint8_t* bytes, int size,
                  std::string& error) {
  output_file file;
  if (file.open(path)) {
    print_source(file.stream(), header, name, size_name, bytes, size);
    if (file.commit()) return true;
  }
  error = file.problem().empty() ? file.write_failure() : file.problem();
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

void print_sized_array_source(std::FILE* out, const std::string& header, const std::string& name,
                              const uint8_t* bytes, int size) {
  print_source(out, header, name, "", bytes, size);
}
