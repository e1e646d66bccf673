#include "tools/common/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/command_line.h"

namespace {
// The links of one name followed, as the kernel does it (40 at most).
constexpr int most_links = 40;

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

// The name with every symbolic link at its end followed; errno set on failure.
bool follow_links(const std::string& name, std::string& path) {
  path = name;
  for (int hop = 0; hop <= most_links; ++hop) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return false;
    std::string next(target.data(), static_cast<size_t>(length));
    path = next.front() == '/' ? next : directory_of(path) + "/" + next;
  }
  errno = ELOOP;
  return false;
}

void (*interruption_hook)() = nullptr;

std::string why(const std::string& name) { return "cannot write " + name + ": " + std::strerror(errno); }

// Temporary files still to be removed, for a signal handler to see: plain
// pointers in fixed slots, so that reading them there is safe.
constexpr int temporary_slots = 64;
std::atomic<char*> temporaries[temporary_slots];
const char* stopped_tool = "";

void remember_temporary(const std::string& path) {
  char* copy = strdup(path.c_str());
  for (auto& slot : temporaries) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return;
  }
  std::free(copy);  // more than the slots: that one is not removed by a signal
}

void forget_temporary(const std::string& path) {
  for (auto& slot : temporaries) {
    char* held = slot.load();
    if (held && path == held && slot.compare_exchange_strong(held, nullptr)) {
      std::free(held);
      return;
    }
  }
}

void write_text(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

volatile sig_atomic_t ending = 0;

// Runs with every stop signal blocked, so a second one (a user pressing
// Ctrl+C twice) cannot end the process while files are still being removed.
// The signal raised here stays pending until the handler returns, and then
// ends the process by the default action.
void remove_and_end(int number) {
  if (!ending) {
    ending = 1;
    for (auto& slot : temporaries)
      if (char* held = slot.load()) unlink(held);
    write_text(stopped_tool);
    write_text(number == SIGPIPE ? ": the reader of an output went away; no output was kept\n"
                                 : ": stopped by a signal; no output was kept\n");
  }
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(number, &default_action, nullptr);
  raise(number);
}

bool open_temporary(output_target& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name_beside(target.path, attempt);
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      target.temporary = temporary;
      target.descriptor = descriptor;
      remember_temporary(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}
}  // namespace

void set_output_interruption_hook(void (*hook)()) { interruption_hook = hook; }

void output_interruption_point() {
  if (interruption_hook) interruption_hook();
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
    while (!leaf.empty() && (static_cast<unsigned char>(leaf.back()) & 0xC0) == 0x80) leaf.pop_back();
    if (!leaf.empty() && static_cast<unsigned char>(leaf.back()) >= 0xC0) leaf.pop_back();
  }
  std::string beside = path.find('/') == std::string::npos ? ""
                       : directory == "/"                 ? "/"
                                                          : directory + "/";
  return beside + leaf + suffix;
}

namespace {
// "-": the process's standard output, written straight into. Whatever else
// the program prints there from now on goes to standard error instead, so that
// the output stays whole.
bool open_standard_output(output_target& target, std::string& problem) {
  target.path = "standard output";
  std::fflush(stdout);
  target.descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (target.descriptor >= 0 && dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) return true;
  problem = why(target.path);
  output_target_abandon(target);
  return false;
}

// A device, FIFO or socket: written into, as any program writing to it would.
bool open_straight(output_target& target, std::string& problem) {
  while ((target.descriptor = open(target.path.c_str(), O_WRONLY | O_CLOEXEC)) < 0 && errno == EINTR)
    output_interruption_point();
  if (target.descriptor >= 0) return true;
  problem = why(target.name);
  return false;
}
}  // namespace

bool output_target_open(output_target& target, const std::string& name, std::string& problem) {
  target = {};
  target.name = name;
  if (is_standard_stream(name)) return open_standard_output(target, problem);
  struct stat status;
  // The kernel's own view first: it also follows the links of /proc
  // (/dev/stdout, /dev/fd/N), whose targets, for a pipe, are no names.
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
  if (open_temporary(target)) return true;
  problem = why(name);
  return false;
}

bool output_target_commit(output_target& target, std::string& problem) {
  bool closed = target.descriptor < 0 || close(target.descriptor) == 0;
  target.descriptor = -1;
  if (!closed) {
    problem = why(target.name);
    output_target_abandon(target);
    return false;
  }
  if (target.straight()) return true;
  if (std::rename(target.temporary.c_str(), target.path.c_str()) != 0) {
    problem = "cannot move the finished " + target.name + " into place: " + std::strerror(errno);
    output_target_abandon(target);
    return false;
  }
  forget_temporary(target.temporary);
  target.temporary.clear();
  return true;
}

void output_target_abandon(output_target& target) {
  if (target.descriptor >= 0) close(target.descriptor);
  target.descriptor = -1;
  if (target.straight()) return;
  unlink(target.temporary.c_str());
  forget_temporary(target.temporary);
  target.temporary.clear();
}

namespace {
// What the name stands for as the kernel sees it; "-" is standard output.
bool stat_output(const std::string& name, struct stat& status) {
  return is_standard_stream(name) ? fstat(STDOUT_FILENO, &status) == 0 : stat(name.c_str(), &status) == 0;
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

void remove_temporaries_on_stop_signals(const char* tool) {
  stopped_tool = tool;
  struct sigaction action = {};
  action.sa_handler = remove_and_end;
  sigemptyset(&action.sa_mask);
  // A pipe's reader going away (| head) ends the run as usual, by SIGPIPE,
  // but not before the files begun are removed.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&action.sa_mask, number);
  action.sa_flags = 0;
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(number, &action, nullptr);
}
