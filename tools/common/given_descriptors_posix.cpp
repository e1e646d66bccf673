#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/common/given_descriptors.h"

namespace {
// Without /proc to list them, descriptors up to here are looked at one by one.
constexpr int most_probed = 256;

struct given_state {
  bool listed = false;
  std::vector<int> open;     // the descriptors open at the start, in order
  int standard_output = -1;  // standard output as given, once an output took it
};
given_state given;

bool is_open(int number) { return fcntl(number, F_GETFD) != -1 || errno != EBADF; }

void list_open_descriptors() {
  given.listed = true;
  given.open.clear();
  if (DIR* folder = opendir("/proc/self/fd")) {
    int own = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
      char* end = nullptr;
      long number = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0' && number != own) given.open.push_back(number);
    }
    closedir(folder);
    std::sort(given.open.begin(), given.open.end());
    return;
  }
  for (int number = 0; number < most_probed; ++number)
    if (is_open(number)) given.open.push_back(number);
}

// The null device opened so that the way this descriptor is used fails: for
// writing where it is read (0), for reading where it is written (1 and 2).
// Where there is no null device, the root folder fails both ways.
void fill_closed(int number) {
  int filler = open("/dev/null", number == 0 ? O_WRONLY : O_RDONLY);
  if (filler < 0) filler = open("/", O_RDONLY | O_DIRECTORY);
  if (filler >= 0 && filler != number) {
    dup2(filler, number);
    close(filler);
  }
}

bool writable(int descriptor) {
  int flags = descriptor < 0 ? -1 : fcntl(descriptor, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}
}  // namespace

void take_given_descriptors() {
  list_open_descriptors();
  // In order, so that each filler gets the lowest free number: its own.
  for (int number = 0; number <= 2; ++number)
    if (!is_open(number)) fill_closed(number);
}

bool was_given(int number) {
  // A program that did not take them at its start (a converter) counts
  // what is open now.
  if (!given.listed) list_open_descriptors();
  return std::binary_search(given.open.begin(), given.open.end(), number);
}

int given_descriptor_now(int number) {
  if (!was_given(number)) return -1;
  return number == STDOUT_FILENO && given.standard_output >= 0 ? given.standard_output : number;
}

int given_descriptor_of(const struct stat& file) {
  if (!given.listed) list_open_descriptors();
  std::vector<int> order = given.open;
  std::stable_partition(order.begin(), order.end(),
                        [](int number) { return number == STDOUT_FILENO; });
  for (int number : order) {
    int now = given_descriptor_now(number);
    struct stat open_file;
    if (writable(now) && fstat(now, &open_file) == 0 && open_file.st_dev == file.st_dev &&
        open_file.st_ino == file.st_ino)
      return number;
  }
  return -1;
}

int take_standard_output() {
  if (given.standard_output >= 0) return given.standard_output;
  if (!was_given(STDOUT_FILENO)) {
    errno = EBADF;
    return -1;
  }
  std::fflush(stdout);
  int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (kept < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (kept >= 0) close(kept);
    return -1;
  }
  return given.standard_output = kept;
}

bool standard_output_taken() { return given.standard_output >= 0; }

const char* console_stream_name() {
  return standard_output_taken() ? "standard error" : "standard output";
}

bool console_stream_writable() {
  int meant = standard_output_taken() ? STDERR_FILENO : STDOUT_FILENO;
  return was_given(meant) && writable(STDOUT_FILENO);
}

bool standard_error_is_a_terminal() { return isatty(STDERR_FILENO); }
