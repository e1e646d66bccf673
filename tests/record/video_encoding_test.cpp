#include "tools/intro_record/video_encoding.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "tools/intro_record/ffmpeg_process.h"

namespace {
// The -ar value among the options of the input read from the sound pipe.
std::string sound_input_rate(const std::vector<std::string>& arguments) {
  const std::string sound_pipe = "pipe:" + std::to_string(ffmpeg_sound_descriptor);
  std::string rate;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-ar") rate = arguments[i + 1];
    if (arguments[i] != "-i") continue;
    if (arguments[i + 1] == sound_pipe) return rate;
    rate.clear();
  }
  return "";
}
}  // namespace

// The sound track is labelled with the rate the machine renders at, whatever that is.
TEST(VideoEncoding, TheSoundIsReadAtTheMachinesRate) {
  for (auto container : {video_container::mp4, video_container::matroska, video_container::webm}) {
    for (bool lossless : {false, true}) {
      video_plan plan = plan_video(container, lossless, default_video_scale(container), "out");
      EXPECT_EQ(sound_input_rate(plan.arguments), std::to_string(headless_sound_rate));
    }
  }
}
