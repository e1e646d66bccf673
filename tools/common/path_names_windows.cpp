// The parts of a Windows path: either slash parts its names, and a drive
// ("C:") or a share ("\\server\share") starts it.
#include "tools/common/path_names.h"

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }

// How long the path's root is: "C:\" or "\" (3 or 1), "C:" alone (2), a
// share's "\\server\share\" up to its last separator, or 0 for a relative path.
size_t root_length(const std::string& path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    size_t server_end = path.find_first_of("/\\", 2);
    if (server_end == std::string::npos) return path.size();
    size_t share_end = path.find_first_of("/\\", server_end + 1);
    return share_end == std::string::npos ? path.size() : share_end + 1;
  }
  if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
  return !path.empty() && is_separator(path[0]) ? 1 : 0;
}
}  // namespace

std::string folder_of(const std::string& path) {
  size_t root = root_length(path);
  size_t at = path.find_last_of("/\\");
  if (at == std::string::npos || at + 1 <= root) return root ? path.substr(0, root) : ".";
  return path.substr(0, at);
}

std::string leaf_of(const std::string& path) {
  size_t root = root_length(path);
  size_t at = path.find_last_of("/\\");
  size_t start = at == std::string::npos || at + 1 < root ? root : at + 1;
  return path.substr(start);
}
