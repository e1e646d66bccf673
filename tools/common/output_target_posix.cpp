// Where an output goes, on a system with POSIX descriptors, symbolic links,
// modes and owners, and Linux's /proc.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/command_line.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/output_rules.h"
#include "tools/common/output_target.h"
#include "tools/common/path_names.h"

namespace {
// The links of one name followed, as the kernel does it (40 at most).
constexpr int most_links = 40;

// Whether an output writes where standard error goes.
struct output_state {
  bool standard_error_taken = false;
};
output_state state;

std::string why(const std::string& name) {
  return "cannot write " + name + ": " + std::strerror(errno);
}

std::string real_path(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string result = real;
  std::free(real);
  return result;
}

// The one step of following a link: false, with errno set, when `path` is
// no link (EINVAL) or cannot be read.
bool read_link(std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return false;
  if (!S_ISLNK(status.st_mode)) {
    errno = EINVAL;
    return false;
  }
  std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
  ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length <= 0) return false;
  std::string next(target.data(), static_cast<size_t>(length));
  path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  return true;
}

// The name with every symbolic link at its end followed, each only where the
// kernel would follow it for this user; errno set on failure.
bool follow_links(const std::string& name, std::string& path) {
  path = name;
  for (int hop = 0; hop <= most_links; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    if (!may_follow_link(path, status) || !read_link(path)) return false;
  }
  errno = ELOOP;
  return false;
}

// Whether `path` is N in a folder where the kernel names a process's open
// descriptors (/proc/PID/fd, /proc/PID/task/TID/fd), `folder` its real path.
bool is_descriptor_entry(const std::string& path, int& number, std::string& folder) {
  std::string leaf = leaf_of(path);
  if (leaf.empty() || leaf.size() > 9 || leaf.find_first_not_of("0123456789") != std::string::npos)
    return false;
  folder = real_path(folder_of(path));
  if (folder.rfind("/proc/", 0) != 0 || leaf_of(folder) != "fd") return false;
  number = std::atoi(leaf.c_str());
  return true;
}

// Whether that folder is this process's own (/proc/self/fd, which /dev/fd
// and /dev/stdout lead to, or this thread's).
bool is_own_folder(const std::string& folder) {
  return folder == real_path("/proc/self/fd") || folder == real_path("/proc/thread-self/fd");
}

// The first descriptor of any process that the name, or a link on the way
// from it that may be followed, is.
bool descriptor_on_the_way(const std::string& name, int& number, std::string& folder) {
  std::string path = name;
  for (int hop = 0; hop <= most_links; ++hop) {
    if (is_descriptor_entry(path, number, folder)) return true;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
        !may_follow_link(path, status) || !read_link(path))
      return false;
  }
  return false;
}

// Whether the name is one of this process's descriptors, however spelt.
bool names_descriptor(const std::string& name, int& number) {
  std::string folder;
  return descriptor_on_the_way(name, number, folder) && is_own_folder(folder);
}

// Whether the name is another process's descriptor that appends (a shell's
// "exec >>log" named as /proc/PID/fd/1), as the kernel shows its flags.
bool names_appending_descriptor_of_another(const std::string& name) {
  int number = -1;
  std::string folder;
  if (!descriptor_on_the_way(name, number, folder) || is_own_folder(folder)) return false;
  std::FILE* info = std::fopen((folder + "info/" + std::to_string(number)).c_str(), "re");
  if (!info) return false;
  unsigned flags = 0;
  bool found = false;
  char line[256];
  while (!found && std::fgets(line, sizeof line, info))
    found = std::sscanf(line, "flags: %o", &flags) == 1;
  std::fclose(info);
  return found && (flags & O_APPEND);
}

bool open_temporary(output_target& target) {
  // A file that replaces another is kept private until it has the old one's mode.
  mode_t mode = target.replacing ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name_beside(target.path, attempt);
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor >= 0) {
      target.temporary = temporary;
      target.descriptor = descriptor;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The replaced file's owner and group, where this user may give them (as
// rsync and sed -i do), and its mode; a set-user-ID or set-group-ID bit only
// with the owner or group it was set for. Best effort: the file stays as
// private as it was made if any of it is refused.
void give_replaced_attributes(const output_target& target) {
  if (!target.replacing) return;
  int descriptor = target.descriptor;
  const struct stat& old = target.replaced;
  mode_t mode = old.st_mode & 07777;
  struct stat now;
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    // The group alone, which a user who is in it may give.
    int group_given = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
    (void)group_given;
    if (fstat(descriptor, &now) == 0) {
      if (now.st_uid != old.st_uid) mode &= ~S_ISUID;
      if (now.st_gid != old.st_gid) mode &= ~S_ISGID;
    }
  }
  fchmod(descriptor, mode);
}
}  // namespace

bool outputs_write_standard_error() { return state.standard_error_taken; }

std::string temporary_name_beside(const std::string& path, int attempt) {
  std::string directory = folder_of(path);
  std::string leaf = leaf_of(path);
  std::string suffix = ".part-" + std::to_string(getpid());
  if (attempt > 0) suffix += "-" + std::to_string(attempt);
  long longest = pathconf(directory.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  size_t room = static_cast<size_t>(longest) > suffix.size() ? longest - suffix.size() : 0;
  if (leaf.size() > room) {
    leaf.resize(room);
    // Cut at a character's start, so the name stays readable as text.
    while (!leaf.empty() && (static_cast<unsigned char>(leaf.back()) & 0xC0) == 0x80)
      leaf.pop_back();
    if (!leaf.empty() && static_cast<unsigned char>(leaf.back()) >= 0xC0) leaf.pop_back();
  }
  std::string beside = path.find('/') == std::string::npos ? ""
                       : directory == "/"                  ? "/"
                                                           : directory + "/";
  return beside + leaf + suffix;
}

namespace {
// An output written straight into what standard error is (a terminal, say)
// is noted, so that no progress line is drawn into it.
bool took(output_target& target) {
  struct stat output, errors;
  if (fstat(target.descriptor, &output) == 0 && fstat(STDERR_FILENO, &errors) == 0 &&
      output.st_dev == errors.st_dev && output.st_ino == errors.st_ino)
    state.standard_error_taken = true;
  return true;
}

// One of the descriptors the process was given, "-" or a name of one: a copy
// of it is written, so that what the shell set up (">>", a pipe) holds. One
// that was closed, or is open only for reading, cannot be written.
bool open_descriptor(output_target& target, int number, std::string& problem) {
  target.inherited = true;
  int given = given_descriptor_now(number);
  int flags = given < 0 ? -1 : fcntl(given, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    problem = why(target.path);
    return false;
  }
  if (number == STDOUT_FILENO) given = take_standard_output();
  if (given >= 0 && (target.descriptor = fcntl(given, F_DUPFD_CLOEXEC, 0)) >= 0)
    return took(target);
  problem = why(target.path);
  return false;
}

// A device, FIFO or socket: written into, opened as the shell's ">" opens
// it, so that the kernel applies the same protection of FIFOs in sticky
// folders. A regular file there now was put in its place meanwhile.
bool open_straight(output_target& target, std::string& problem) {
  while ((target.descriptor = open(target.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) <
             0 &&
         errno == EINTR)
    output_interruption_point();
  struct stat opened;
  if (target.descriptor >= 0 && fstat(target.descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
    close(target.descriptor);
    target.descriptor = -1;
    problem = "cannot write " + target.name + ": it was replaced by a file while being opened";
    return false;
  }
  if (target.descriptor >= 0) return took(target);
  problem = why(target.name);
  return false;
}

// A file another process appends to, written into as it writes there, so
// that what it wrote before and writes after stays in place.
bool open_appending(output_target& target, std::string& problem) {
  target.descriptor = open(target.name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (target.descriptor >= 0) return took(target);
  problem = why(target.name);
  return false;
}

void note_replaced(output_target& target, const struct stat& status) {
  target.replacing = true;
  target.replaced = status;
}

// A regular file, existing or new, once its links are followed: written
// under a temporary name beside it, if everything that puts it in place at
// the end will be allowed.
bool open_file(output_target& target, std::string& problem) {
  const std::string& name = target.name;
  if (!follow_links(name, target.path)) {
    problem = why(name);
    return false;
  }
  struct stat status;
  bool exists = stat(target.path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) {
    problem = why(name);
    return false;
  }
  if ((exists && S_ISDIR(status.st_mode)) || leaf_of(target.path).empty()) {
    errno = EISDIR;
    problem = why(name);
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) return open_straight(target, problem);
  std::string reason;
  if (exists ? !may_replace(target.path, status, reason) : !may_create(target.path, reason)) {
    problem = "cannot write " + name + ": " + reason;
    return false;
  }
  if (exists) note_replaced(target, status);
  if (open_temporary(target)) return true;
  // The file itself may be writable: name what refused, its directory.
  problem = target.replacing ? "cannot write " + name + ": cannot make its replacement in " +
                                   folder_of(target.path) + ": " + std::strerror(errno)
                             : why(name);
  return false;
}
}  // namespace

bool output_target_open(output_target& target, const std::string& name, std::string& problem) {
  target = {};
  target.name = name;
  target.path = name;
  int number = -1;
  if (is_standard_stream(name)) {
    target.path = "standard output";
    return open_descriptor(target, STDOUT_FILENO, problem);
  }
  if (names_descriptor(name, number)) return open_descriptor(target, number, problem);
  // The kernel's own view first: it applies the system's protection of links
  // in sticky folders, and it follows the links of /proc (another process's
  // descriptors), whose targets, for a pipe, are no names.
  struct stat status;
  if (stat(name.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      problem = why(name);
      return false;
    }
    return open_file(target, problem);
  }
  // A file the process was given open (">> log", the shell's own
  // /proc/PID/fd/1) is written through that descriptor: replaced, it would
  // lose what the shell writes into it afterwards.
  if (!S_ISCHR(status.st_mode) && !S_ISDIR(status.st_mode) &&
      (number = given_descriptor_of(status)) >= 0)
    return open_descriptor(target, number, problem);
  // Replaced, a file another process appends to would take none of what that
  // process writes later.
  if (S_ISREG(status.st_mode) && names_appending_descriptor_of_another(name))
    return open_appending(target, problem);
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return open_straight(target, problem);
  return open_file(target, problem);
}

bool output_target_finish(output_target& target, std::string& problem) {
  if (target.descriptor < 0) return true;
  // A file's bytes are on the disk before its name moves to them, so that a
  // crash leaves the old file or the new one, never an empty one.
  bool synced = target.straight() || fsync(target.descriptor) == 0 || errno == EINVAL;
  int reason = errno;
  if (synced) give_replaced_attributes(target);
  bool closed = close(target.descriptor) == 0;
  if (!closed) reason = errno;
  target.descriptor = -1;
  if (synced && closed) return true;
  errno = reason;
  problem = why(target.name);
  output_target_abandon(target);
  return false;
}

bool output_target_keep(output_target& target, std::string& problem) {
  if (target.straight()) return true;
  if (std::rename(target.temporary.c_str(), target.path.c_str()) != 0) {
    problem = "cannot move the finished " + target.name + " into place: " + std::strerror(errno);
    output_target_abandon(target);
    return false;
  }
  target.temporary.clear();
  return true;
}

void output_target_abandon(output_target& target) {
  if (target.descriptor >= 0) close(target.descriptor);
  target.descriptor = -1;
  if (target.straight()) return;
  unlink(target.temporary.c_str());
  target.temporary.clear();
}

namespace {
// What the name stands for as the kernel sees it; "-" is standard output.
bool stat_output(const std::string& name, struct stat& status) {
  return is_standard_stream(name) ? fstat(STDOUT_FILENO, &status) == 0
                                  : stat(name.c_str(), &status) == 0;
}
}  // namespace

std::string output_identity(const std::string& name) {
  struct stat status;
  if (stat_output(name, status))
    return "file:" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  if (is_standard_stream(name)) return "standard output";
  std::string path;
  if (!follow_links(name, path)) return "name:" + name;
  std::string directory = folder_of(path);
  char* real = realpath(directory.c_str(), nullptr);
  if (real) {
    directory = real;
    std::free(real);
  }
  return "new:" + directory + "/" + leaf_of(path);
}

bool names_a_descriptor(const std::string& name) {
  int number = -1;
  return names_descriptor(name, number);
}

bool takes_any_number_of_writers(const std::string& name) {
  struct stat status;
  return stat_output(name, status) && S_ISCHR(status.st_mode);
}
