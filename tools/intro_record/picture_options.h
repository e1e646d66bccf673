#pragma once
// The command-line options of the recorder's picture outputs: video, PNG
// frames and snapshots.
#include <string>
#include <string_view>
#include <vector>

#include "tools/intro_record/frame_image.h"
#include "tools/intro_record/video_encoding.h"

struct snapshot_request {
  long retrace;  // the frame as the n-th retrace wait sees it, n from 1
  std::string path;
};

struct picture_options {
  std::string video_path;
  bool lossless = false;
  std::string png_dir;
  std::vector<snapshot_request> snapshots;
  frame_scale scale;
  bool scale_given = false;
};

// The scale of PNGs: 1x1 when --scale is not given.
frame_scale png_scale(const picture_options& options);

// Takes one of these options by its long name without the dashes ("video",
// "lossless", "png-dir", "snapshot", "scale") and its value; `second` is the
// file name that follows --snapshot's retrace number. On a bad value prints
// one line naming it and returns false.
bool parse_picture_option(std::string_view name, const char* value, const char* second,
                          picture_options& options);

// The container of the video named `path`: from its extension, or, for a
// name of one of the program's descriptors without one (/dev/stdout),
// Matroska, which ffmpeg can write as a stream. False if neither.
bool video_container_of(const std::string& path, video_container& container);

// Checks the options together (e.g. --lossless needs a .mkv --video). Prints
// one line and returns false on a conflict.
bool check_picture_options(const picture_options& options);
