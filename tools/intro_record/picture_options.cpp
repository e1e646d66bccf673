#include "tools/intro_record/picture_options.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "tools/common/command_line.h"
#include "tools/common/option_error.h"
#include "tools/common/output_target.h"

namespace {
bool fail(const char* what, const char* value) { return option_error("intro-record", what, value); }

bool parse_factor(std::string_view text, int& factor) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + largest_scale_factor) return false;
  factor = text[0] - '0';
  return true;
}

bool parse_scale(std::string_view text, frame_scale& scale) {
  if (text == "4:3") {
    scale = {5, 6};
    return true;
  }
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::string_view down = x + 1 == text.size() ? text.substr(0, x) : text.substr(x + 1);
  return parse_factor(text.substr(0, x), scale.across) && parse_factor(down, scale.down);
}

bool parse_retrace(const char* text, long& retrace) {
  if (!*text || std::strlen(text) > 12) return false;
  retrace = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    retrace = retrace * 10 + (*c - '0');
  }
  return retrace > 0;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

frame_scale png_scale(const picture_options& options) {
  return options.scale_given ? options.scale : frame_scale{1, 1};
}

bool parse_picture_option(std::string_view name, const char* value, const char* second,
                          picture_options& options) {
  if (name == "lossless") {
    options.lossless = true;
    return true;
  }
  if (name == "snapshot") {
    snapshot_request request;
    if (!parse_retrace(value, request.retrace))
      return fail("--snapshot wants a retrace number >= 1, got", value);
    request.path = second;
    if (request.path.empty()) return fail("--snapshot wants a file name, got", "\"\"");
    options.snapshots.push_back(request);
    return true;
  }
  if (!*value) return fail(("--" + std::string(name) + " wants a name, got").c_str(), "\"\"");
  if (name == "video") {
    options.video_path = value;
  } else if (name == "png-dir") {
    options.png_dir = value;
  } else {
    if (!parse_scale(value, options.scale))
      return fail("--scale wants AxB with A and B in 1..8, Nx or 4:3, got", value);
    options.scale_given = true;
  }
  return true;
}

bool video_container_of(const std::string& path, video_container& container) {
  if (container_from_name(path, container)) return true;
  container = video_container::matroska;
  return is_standard_stream(path) || names_a_descriptor(path);
}

bool check_picture_options(const picture_options& options) {
  // Found now, not when the finished file is to be renamed into place.
  for (const snapshot_request& shot : options.snapshots)
    if (is_directory(shot.path))
      return fail("--snapshot: a folder is in the way", shot.path.c_str());
  if (is_directory(options.video_path))
    return fail("--video: a folder is in the way", options.video_path.c_str());
  if (options.lossless && options.video_path.empty())
    return fail("--lossless is a kind of video", "give --video FILE.mkv as well");
  if (options.video_path.empty()) return true;
  video_container container;
  if (!video_container_of(options.video_path, container))
    return fail("--video: the extension must be .mp4, .mkv or .webm, got",
                options.video_path.c_str());
  if (options.lossless && container != video_container::matroska)
    return fail("--lossless is written as Matroska: give a .mkv file, not",
                options.video_path.c_str());
  if (options.scale_given && !scale_fits(container, options.scale))
    return fail("--scale: WebM keeps 4:3 exactly only with a down factor of 3 or 6 (2x3, 4x6, 4:3)",
                options.video_path.c_str());
  return true;
}
