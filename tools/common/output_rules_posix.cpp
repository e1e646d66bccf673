#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/common/output_rules.h"
#include "tools/common/path_names.h"

namespace {
// How far the system protects sticky folders (fs.protected_symlinks,
// fs.protected_regular): 0 not at all, 1 world-writable ones, 2 group-writable
// ones too. Where it cannot be read, as not at all: the kernel applies its
// own setting to everything it opens anyway.
int protection_level(const char* setting) {
  std::FILE* file = std::fopen((std::string("/proc/sys/fs/") + setting).c_str(), "re");
  if (!file) return 0;
  int level = 0;
  if (std::fscanf(file, "%d", &level) != 1) level = 0;
  std::fclose(file);
  return level;
}

// The flags chattr sets, and whether the name is where a file system is mounted.
struct file_attributes {
  bool append_only = false;
  bool immutable = false;
  bool mount_root = false;
};

file_attributes attributes_of(const std::string& path, const struct stat& file) {
  file_attributes found;
  struct statx extended;
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE, &extended) != 0)
    return found;
  auto has = [&](unsigned long long attribute) {
    return (extended.stx_attributes_mask & attribute) && (extended.stx_attributes & attribute);
  };
  found.append_only = has(STATX_ATTR_APPEND);
  found.immutable = has(STATX_ATTR_IMMUTABLE);
  if (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
    found.mount_root = has(STATX_ATTR_MOUNT_ROOT);
  } else if (S_ISDIR(file.st_mode)) {
    // An older kernel: a folder mounted on is where the device changes. (Not
    // so for a file, which on an overlay can report the device of its layer.)
    struct stat folder;
    found.mount_root = stat(folder_of(path).c_str(), &folder) == 0 && folder.st_dev != file.st_dev;
  }
  return found;
}

bool refuse(int error, std::string& reason, const char* note = nullptr) {
  reason = std::strerror(error);
  if (note) reason += std::string(" (") + note + ")";
  errno = error;
  return false;
}

// What the shell's ">" meets in a protected sticky folder: another's file is
// not written, unless the folder's owner owns it too.
bool protected_in_sticky_folder(const struct stat& file, const struct stat& folder, int level) {
  if (level == 0 || file.st_uid == geteuid() || file.st_uid == folder.st_uid) return false;
  return (folder.st_mode & S_IWOTH) || (level >= 2 && (folder.st_mode & S_IWGRP));
}
}  // namespace

bool may_create(const std::string& path, std::string& reason) {
  std::string folder = folder_of(path);
  struct stat status;
  if (stat(folder.c_str(), &status) != 0) return refuse(errno, reason);
  file_attributes attributes = attributes_of(folder, status);
  if (attributes.immutable) return refuse(EPERM, reason, "its folder is immutable");
  if (attributes.append_only) return refuse(EPERM, reason, "its folder is append-only");
  return true;
}

bool may_replace(const std::string& path, const struct stat& file, std::string& reason) {
  // A folder's own name for itself, or for its parent, is no entry a rename can replace.
  std::string leaf = leaf_of(path);
  if (leaf == "." || leaf == "..") return refuse(EBUSY, reason, ". and .. cannot be replaced");
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refuse(errno, reason);
  file_attributes attributes = attributes_of(path, file);
  if (attributes.append_only || attributes.immutable) return refuse(EPERM, reason);
  if (attributes.mount_root) return refuse(EBUSY, reason, "a mount point");
  if (!may_create(path, reason)) return false;
  struct stat folder;
  if (stat(folder_of(path).c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX)) return true;
  if (S_ISREG(file.st_mode) &&
      protected_in_sticky_folder(file, folder, protection_level("protected_regular")))
    return refuse(EACCES, reason);
  // Renaming over another's entry in a sticky folder is for its owner, the
  // folder's owner and root.
  uid_t user = geteuid();
  if (user == 0 || file.st_uid == user || folder.st_uid == user) return true;
  return refuse(EPERM, reason);
}

bool may_follow_link(const std::string& link, const struct stat& status) {
  if (protection_level("protected_symlinks") == 0 || status.st_uid == geteuid()) return true;
  struct stat folder;
  if (stat(folder_of(link).c_str(), &folder) != 0) return true;  // the lstat just found it
  bool sticky_and_open = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  if (!sticky_and_open || folder.st_uid == status.st_uid) return true;
  errno = EACCES;
  return false;
}
