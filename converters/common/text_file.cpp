#include "converters/common/text_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/common/output_file.h"

bool write_text_file(const std::string& path, const std::string& contents, std::string& error) {
  output_file file;
  if (file.open(path) &&
      std::fwrite(contents.data(), 1, contents.size(), file.stream()) == contents.size() &&
      file.commit())
    return true;
  error = file.problem().empty() ? "cannot write " + path : file.problem();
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

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
