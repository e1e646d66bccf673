#include "tools/common/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/command_line.h"

namespace {
// The links of one name followed, as the kernel does it (40 at most).
constexpr int most_links = 40;

// What the writing of outputs shares: the tool's hooks, and standard output
// as it was given once "-" (or a name of descriptor 1) has moved it aside.
struct output_state {
  void (*interruption_hook)() = nullptr;
  void (*failure_hook)(const std::string& problem) = nullptr;
  int standard_output = -1;
  bool standard_error_taken = false;  // an output writes where standard error goes
};
output_state state;

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
  path = next.front() == '/' ? next : directory_of(path) + "/" + next;
  return true;
}

// The name with every symbolic link at its end followed; errno set on failure.
bool follow_links(const std::string& name, std::string& path) {
  path = name;
  for (int hop = 0; hop <= most_links; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    if (!read_link(path)) return false;
  }
  errno = ELOOP;
  return false;
}

// Whether `path` is N in a folder where the kernel names this process's open
// descriptors (/proc/self/fd, which /dev/fd and /dev/stdout lead to).
bool is_own_descriptor(const std::string& path, int& number) {
  std::string leaf = leaf_of(path);
  if (leaf.empty() || leaf.size() > 9 || leaf.find_first_not_of("0123456789") != std::string::npos)
    return false;
  std::string directory = real_path(directory_of(path));
  if (directory.empty() ||
      (directory != real_path("/proc/self/fd") && directory != real_path("/proc/thread-self/fd")))
    return false;
  number = std::atoi(leaf.c_str());
  return true;
}

// Whether the name, or a link on the way from it, is one of this process's
// descriptors.
bool names_descriptor(const std::string& name, int& number) {
  std::string path = name;
  for (int hop = 0; hop <= most_links; ++hop) {
    if (is_own_descriptor(path, number)) return true;
    if (!read_link(path)) return false;
  }
  return false;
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
  mode_t mode = target.mode & 07777;
  struct stat now;
  if (fchown(descriptor, target.owner, target.group) != 0) {
    // The group alone, which a user who is in it may give.
    int group_given = fchown(descriptor, static_cast<uid_t>(-1), target.group);
    (void)group_given;
    if (fstat(descriptor, &now) == 0) {
      if (now.st_uid != target.owner) mode &= ~S_ISUID;
      if (now.st_gid != target.group) mode &= ~S_ISGID;
    }
  }
  fchmod(descriptor, mode);
}
}  // namespace

bool outputs_write_standard_error() { return state.standard_error_taken; }

void set_output_interruption_hook(void (*hook)()) { state.interruption_hook = hook; }

void output_interruption_point() {
  if (state.interruption_hook) state.interruption_hook();
}

void set_output_failure_hook(void (*hook)(const std::string& problem)) {
  state.failure_hook = hook;
}

void output_write_failed(const std::string& problem) {
  if (state.failure_hook) state.failure_hook(problem);
}

bool may_replace(const std::string& path, const struct stat& file) {
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  struct stat directory;
  if (stat(directory_of(path).c_str(), &directory) != 0 || !(directory.st_mode & S_ISVTX))
    return true;
  uid_t user = geteuid();
  if (user == 0 || file.st_uid == user || directory.st_uid == user) return true;
  errno = EPERM;
  return false;
}

std::string temporary_name_beside(const std::string& path, int attempt) {
  std::string directory = directory_of(path);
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
// Standard output as it was given. The first time an output takes it, what
// else the program prints there from then on goes to standard error instead,
// so that the output stays whole.
int given_standard_output() {
  if (state.standard_output >= 0) return state.standard_output;
  std::fflush(stdout);
  int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (kept < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (kept >= 0) close(kept);
    return -1;
  }
  return state.standard_output = kept;
}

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
// of it is written, so that what the shell set up (">>", a pipe) holds.
bool open_descriptor(output_target& target, int number, std::string& problem) {
  target.inherited = true;
  int given = number == STDOUT_FILENO ? given_standard_output() : number;
  int flags = given < 0 ? -1 : fcntl(given, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
    flags = -1;
    errno = EBADF;
  }
  if (flags >= 0 && (target.descriptor = fcntl(given, F_DUPFD_CLOEXEC, 0)) >= 0)
    return took(target);
  problem = why(target.path);
  return false;
}

// A device, FIFO or socket: written into, as any program writing to it would.
bool open_straight(output_target& target, std::string& problem) {
  while ((target.descriptor = open(target.path.c_str(), O_WRONLY | O_CLOEXEC)) < 0 &&
         errno == EINTR)
    output_interruption_point();
  if (target.descriptor >= 0) return took(target);
  problem = why(target.name);
  return false;
}
}  // namespace

bool output_target_open(output_target& target, const std::string& name, std::string& problem) {
  target = {};
  target.name = name;
  int number = -1;
  if (is_standard_stream(name)) {
    target.path = "standard output";
    return open_descriptor(target, STDOUT_FILENO, problem);
  }
  if (names_descriptor(name, number)) {
    target.path = name;
    return open_descriptor(target, number, problem);
  }
  struct stat status;
  // The kernel's own view first: it also follows the links of /proc
  // (another process's descriptors), whose targets, for a pipe, are no names.
  if (stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    target.path = name;
    return open_straight(target, problem);
  }
  if (!follow_links(name, target.path)) {
    problem = why(name);
    return false;
  }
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
  if (exists) {
    if (!may_replace(target.path, status)) {
      problem = why(name);
      return false;
    }
    target.replacing = true;
    target.mode = status.st_mode;
    target.owner = status.st_uid;
    target.group = status.st_gid;
  }
  if (open_temporary(target)) return true;
  // The file itself may be writable: name what refused, its directory.
  problem = target.replacing ? "cannot write " + name + ": cannot make its replacement in " +
                                   directory_of(target.path) + ": " + std::strerror(errno)
                             : why(name);
  return false;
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

bool output_target_commit(output_target& target, std::string& problem) {
  return output_target_finish(target, problem) && output_target_keep(target, problem);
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
  std::string directory = directory_of(path);
  char* real = realpath(directory.c_str(), nullptr);
  if (real) {
    directory = real;
    std::free(real);
  }
  return "new:" + directory + "/" + leaf_of(path);
}

// A character device (a null device, a terminal) takes any number of writers
// without harm, so naming one for several outputs is not a repeat.
static bool is_character_device(const std::string& name) {
  struct stat status;
  return stat_output(name, status) && S_ISCHR(status.st_mode);
}

std::string repeated_output(const std::vector<named_output>& outputs) {
  std::vector<std::string> identities;
  for (const named_output& output : outputs) {
    bool compared = !output.name.empty() && !is_character_device(output.name);
    identities.push_back(compared ? output_identity(output.name) : "");
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (!identities[i].empty() && identities[i] == identities[j])
        return outputs[j].option + " " + outputs[j].name + " and " + outputs[i].option + " " +
               outputs[i].name + " are the same file";
  return "";
}
