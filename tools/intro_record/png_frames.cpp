#include "tools/intro_record/png_frames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/vga.h"
#include "tools/common/command_line.h"
#include "tools/common/output_rules.h"
#include "tools/common/output_target.h"
#include "tools/common/run_outputs.h"
#include "tools/intro_record/png_image.h"
#include "tools/intro_record/progress.h"

namespace {
struct frames_state {
  std::string final_directory;
  std::string temporary_directory;   // empty once renamed into place
  std::vector<std::string> written;  // names inside it, for removal
  frame_scale scale;
  long frames_written = 0;
  bool replacing = false;  // an empty directory, whose mode, owner and group the new one takes
  struct stat replaced {};
};
frames_state frames;

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// False with errno set when it cannot be looked into.
bool directory_is_empty(const std::string& path, bool& empty) {
  DIR* directory = opendir(path.c_str());
  if (!directory) return false;
  empty = true;
  while (dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(directory);
  return true;
}

void abandon_frames() {
  if (frames.temporary_directory.empty()) return;
  for (const std::string& name : frames.written)
    unlink((frames.temporary_directory + "/" + name).c_str());
  rmdir(frames.temporary_directory.c_str());
  frames.temporary_directory.clear();
}

std::string about_frames(const std::string& why) { return frames.final_directory + ": " + why; }

[[noreturn]] void fail_frames(const std::string& why) { run_fail(about_frames(why)); }

std::string frame_name(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.png", number);
  return name;
}

void write_frame(const uint8_t* memory, const uint8_t* colours) {
  std::string name = frame_name(++frames.frames_written);
  std::FILE* file = std::fopen((frames.temporary_directory + "/" + name).c_str(), "wb");
  if (!file) fail_frames(std::string("cannot write ") + name + ": " + std::strerror(errno));
  frames.written.push_back(name);
  errno = 0;
  bool complete = write_frame_png(file, memory, colours, frames.scale);
  complete = std::fclose(file) == 0 && complete;
  if (!complete)
    fail_frames(std::string("cannot write ") + name + ": " + std::strerror(errno ? errno : EIO));
}

// The frame at the end, after the last retrace; then what the user had set
// on an empty directory replaced, as far as this user may give it.
bool finish_frames(std::string&) {
  write_frame(vga_memory, headless_colour_table());
  if (!frames.replacing) return true;
  const char* temporary = frames.temporary_directory.c_str();
  const struct stat& old = frames.replaced;
  mode_t mode = old.st_mode & 07777;
  if (chown(temporary, old.st_uid, old.st_gid) != 0 &&
      chown(temporary, static_cast<uid_t>(-1), old.st_gid) != 0)
    mode &= ~S_ISGID;
  chmod(temporary, mode);
  return true;
}

// Replaces the final directory only if it is (still) empty.
bool keep_frames(std::string& problem) {
  if (std::rename(frames.temporary_directory.c_str(), frames.final_directory.c_str()) != 0) {
    problem =
        about_frames(std::string("cannot move the frames into place: ") + std::strerror(errno));
    abandon_frames();
    return false;
  }
  frames.temporary_directory.clear();
  return true;
}
}  // namespace

bool start_png_frames(const picture_options& options) {
  std::string& final_directory = frames.final_directory;
  final_directory = without_trailing_slashes(options.png_dir);
  frames.scale = png_scale(options);
  struct stat status;
  bool exists = stat(final_directory.c_str(), &status) == 0;
  bool empty = false;
  if (exists && S_ISDIR(status.st_mode) && !directory_is_empty(final_directory, empty)) {
    report_problem("--png-dir %s: cannot look inside it: %s", final_directory.c_str(),
                   std::strerror(errno));
    return false;
  }
  if (exists && !empty) {
    report_problem("--png-dir %s: exists and is not an empty directory", final_directory.c_str());
    return false;
  }
  // A link to an empty directory: the frames replace the directory it names,
  // and the link stays.
  struct stat link_status;
  if (lstat(final_directory.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode)) {
    if (char* real = realpath(final_directory.c_str(), nullptr)) {
      final_directory = real;
      std::free(real);
    }
  }
  // An empty directory is replaced by the new one only where this user may
  // write into it, and replace it, as for a file; a new one only where its
  // folder lets it be renamed into place.
  std::string reason;
  bool replacing = stat(final_directory.c_str(), &status) == 0;
  if (replacing ? !may_replace(final_directory, status, reason)
                : !may_create(final_directory, reason)) {
    report_problem("--png-dir %s: %s: %s", final_directory.c_str(),
                   replacing ? "cannot write into it" : "cannot make it", reason.c_str());
    return false;
  }
  std::string temporary = temporary_name_beside(final_directory, 0);
  if (mkdir(temporary.c_str(), 0777) != 0) {
    report_problem("--png-dir %s: cannot make it: %s", final_directory.c_str(),
                   std::strerror(errno));
    return false;
  }
  frames.temporary_directory = temporary;
  frames.replacing = stat(final_directory.c_str(), &frames.replaced) == 0;
  run_output_add({finish_frames, keep_frames, abandon_frames});
  headless_on_retrace(
      [](long, const uint8_t* memory, const uint8_t* colours) { write_frame(memory, colours); });
  return true;
}
