#pragma once
// How a video is encoded: the container from the file's extension, and the
// ffmpeg arguments that read the raw frames and sound and write that file.
#include <string>
#include <vector>

#include "tools/intro_record/frame_image.h"

enum class video_container { mp4, matroska, webm };

// From the extension, in any letter case; false if it is none of the three.
bool container_from_name(const std::string& path, video_container& container);

// The scale when none is asked for: 2x2 (640x400), where each VGA pixel is
// one chroma sample of yuv420p, small enough to encode well ahead of real
// time; for WebM 2x3 (640x600), see below.
frame_scale default_video_scale(video_container container);

// WebM stores the display size in whole pixels, 800 b / 3 wide by the scaled
// height: exactly 4:3 only where the down factor b is a multiple of 3.
bool scale_fits(video_container container, frame_scale scale);

// What the recorder sends ffmpeg each frame.
enum class raw_frames { yuv420p, bgr0 };

struct video_plan {
  raw_frames frames;
  std::vector<std::string> arguments;  // for ffmpeg, without its name
};

// The frame rate of the 320x200 mode as an exact, reduced fraction: 125875/1796.
std::string frame_rate_fraction();

// Reads frames on pipe:3 and sound on pipe:4 (16-bit mono at the machine's
// rate, headless_sound_rate), and writes `output`, an ffmpeg address
// ("file:NAME", so that no name is read as an option or a protocol, or
// "pipe:N") as the container, given explicitly, since a file's extension is
// not the final one.
video_plan plan_video(video_container container, bool lossless, frame_scale scale,
                      const std::string& output);
