#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/folders.h"

bool make_folder(const std::string& path, std::string& reason) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

std::string folder_links_followed(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string followed = real;
  std::free(real);
  return followed;
}

// The owner and group where this user may give them, and the mode; the
// set-group-ID bit only with the group it was set for.
void give_folder_what_it_replaces(const std::string& folder, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (chown(folder.c_str(), old.st_uid, old.st_gid) != 0 &&
      chown(folder.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0)
    mode &= ~S_ISGID;
  chmod(folder.c_str(), mode);
}

// rename replaces an empty folder in one step, and refuses one with
// anything in it.
bool move_folder_into_place(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}
