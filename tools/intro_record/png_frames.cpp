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
#include "tools/common/folders.h"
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
  if (frames.replacing) give_folder_what_it_replaces(frames.temporary_directory, frames.replaced);
  return true;
}

// Replaces the final directory only if it is (still) empty.
bool keep_frames(std::string& problem) {
  std::string reason;
  if (!move_folder_into_place(frames.temporary_directory, frames.final_directory, reason)) {
    problem = about_frames("cannot move the frames into place: " + reason);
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
  final_directory = folder_links_followed(final_directory);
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
  if (!make_folder(temporary, reason)) {
    report_problem("--png-dir %s: cannot make it: %s", final_directory.c_str(), reason.c_str());
    return false;
  }
  frames.temporary_directory = temporary;
  frames.replacing = stat(final_directory.c_str(), &frames.replaced) == 0;
  run_output_add({finish_frames, keep_frames, abandon_frames});
  headless_on_retrace(
      [](long, const uint8_t* memory, const uint8_t* colours) { write_frame(memory, colours); });
  return true;
}
