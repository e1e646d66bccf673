#include "tools/intro_record/video_output.h"

#include <algorithm>

#include "platform/headless/headless.h"
#include "platform/vga.h"
#include "tools/common/command_line.h"
#include "tools/common/output_target.h"
#include "tools/common/run_outputs.h"
#include "tools/intro_record/ffmpeg_process.h"
#include "tools/intro_record/picture_options.h"
#include "tools/intro_record/progress.h"
#include "tools/intro_record/sound_feed.h"
#include "tools/intro_record/video_encoding.h"

namespace {
// The machine hands the sound over before each retrace, so the sound of a
// frame is there when the frame is; where it is not (a machine without
// sound), that stretch goes out silent at once (see sound_feed).
constexpr long long sound_lag = 0;

// After a failure, ffmpeg gets this long to end once its input has.
constexpr int seconds_to_end_after_failure = 5;

struct video_recording {
  std::string path;
  output_target file;  // what ffmpeg writes: a temporary file, or a device or FIFO itself
  raw_frames format = raw_frames::yuv420p;
  frame_scale scale;
  ffmpeg_process ffmpeg;
  sound_feed sound{sound_lag};
  long long frames_seen = 0;
  std::vector<uint8_t> next;  // the frame just taken
  std::vector<uint8_t> held;  // the one before, not sent yet
  bool holding = false;
  std::vector<int16_t> samples;
};

video_recording video;

void abandon_video() {
  ffmpeg_kill(video.ffmpeg);
  output_target_abandon(video.file);
}

// ffmpeg names the file it writes, which is the temporary one: say the user's.
std::string in_users_names(std::string text) {
  const std::string& temporary = video.file.temporary;
  if (temporary.empty()) return text;
  for (size_t at = text.find(temporary); at != std::string::npos; at = text.find(temporary, at))
    text.replace(at, temporary.size(), video.path);
  return text;
}

// "-" is named as the other outputs' messages name it.
std::string about_video(const std::string& why) {
  std::string name = is_standard_stream(video.path) ? "standard output" : video.path;
  return name + ": " + in_users_names(why);
}

[[noreturn]] void fail_video(const std::string& why) { run_fail(about_video(why)); }

// A pipe broke, or ffmpeg reported an error and stopped reading: its pipes
// are closed, it is given a moment to end, and its exit and its own words say why.
[[noreturn]] void fail_on_stopped_encoder() {
  std::string why = "ffmpeg stopped reading";
  std::string ended;
  if (!ffmpeg_finish(video.ffmpeg, ended, seconds_to_end_after_failure)) why = ended;
  fail_video(why);
}

void send_sound(std::vector<int16_t>& samples) {
  if (samples.empty()) return;
  if (!ffmpeg_send(video.ffmpeg, video.ffmpeg.sound, samples.data(),
                   samples.size() * sizeof(int16_t)))
    fail_on_stopped_encoder();
}

void convert(const uint8_t* memory, const uint8_t* colours, std::vector<uint8_t>& frame) {
  if (video.format == raw_frames::yuv420p)
    frame_to_yuv420(memory, colours, video.scale, frame);
  else
    frame_to_bgr0(memory, colours, video.scale, frame);
}

void send_held_frame() {
  if (!video.holding) return;
  if (!ffmpeg_send(video.ffmpeg, video.ffmpeg.frames, video.held.data(), video.held.size()))
    fail_on_stopped_encoder();
  video.holding = false;
}

// While ffmpeg starts up it reads its inputs one at a time, and it waits for
// a whole packet of sound (1024 samples, a frame and a half) before it takes
// any frame. So each frame is held back until the next one is there, and the
// sound up to the end of that next one goes first: the sound leads by two
// frames and never trails.
void take_frame(const uint8_t* memory, const uint8_t* colours, bool last) {
  ++video.frames_seen;
  convert(memory, colours, video.next);
  long long sound_end = sound_samples_before_frame(video.frames_seen, headless_sound_rate);
  if (last)
    video.sound.finish(sound_end, video.samples);
  else
    video.sound.release(sound_end, video.samples);
  send_sound(video.samples);
  send_held_frame();
  std::swap(video.held, video.next);
  video.holding = true;
  if (last) send_held_frame();
}

// The frame at the end, after the last retrace, and ffmpeg's end.
bool finish_video(std::string& problem) {
  take_frame(vga_memory, headless_colour_table(), true);
  std::string why;
  if (!ffmpeg_finish(video.ffmpeg, why)) {
    problem = about_video(why);
    return false;
  }
  // Said at the error level, but not a failure: passed on a line at a time.
  std::string said = in_users_names(video.ffmpeg.said);
  for (size_t start = 0; start < said.size();) {
    size_t end = std::min(said.find('\n', start), said.size());
    std::string line = said.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) report_problem("ffmpeg: %s", line.c_str());
    start = end + 1;
  }
  return output_target_finish(video.file, problem);
}

// Opening the file here proves the place writable before the show runs;
// ffmpeg then writes over it. Our own descriptor stays open until ffmpeg has
// ended: a FIFO's reader would otherwise see the end before ffmpeg opens it,
// and ffmpeg would then wait for a reader for ever.
// What ffmpeg writes: the file by name, or a descriptor the recorder was
// given, as ffmpeg's own, since opening its name again would start the file afresh.
std::string ffmpeg_output(const output_target& file) {
  if (file.inherited) return "pipe:" + std::to_string(ffmpeg_output_descriptor);
  return "file:" + (file.straight() ? file.path : file.temporary);
}

bool refuse_mp4_stream() {
  report_problem(
      "%s: MP4 cannot be written as a stream (into a pipe, a FIFO or a descriptor "
      "given): use .mkv or .webm",
      video.path.c_str());
  return false;
}

bool claim_output() {
  std::string problem;
  if (!output_target_open(video.file, video.path, problem)) {
    report_problem("%s", problem.c_str());
    return false;
  }
  return true;
}
}  // namespace

bool start_video_output(const picture_options& options) {
  video_container container;
  if (!video_container_of(options.video_path, container)) return false;  // checked with the options
  video.path = options.video_path;
  video.scale = options.scale_given ? options.scale : default_video_scale(container);
  bool mp4 = container == video_container::mp4;
  // An MP4 file's index is written at its end and moved to its start, so
  // ffmpeg must be able to go back in what it writes: not a stream, nor a
  // descriptor it is handed, which it takes as a pipe. A FIFO is known
  // before it is opened, which waits for its reader.
  if (mp4 && !ffmpeg_can_seek_in(video.path)) return refuse_mp4_stream();
  if (!claim_output()) return false;
  const output_target& file = video.file;
  if (mp4 && file.inherited) {
    abandon_video();
    return refuse_mp4_stream();
  }
  video_plan plan = plan_video(container, options.lossless, video.scale, ffmpeg_output(file));
  video.format = plan.frames;
  std::string why;
  if (!ffmpeg_start(plan.arguments, video.ffmpeg, why, file.inherited ? file.descriptor : -1)) {
    report_problem("%s", why.c_str());
    abandon_video();
    return false;
  }
  run_output_add({finish_video,
                  [](std::string& problem) { return output_target_keep(video.file, problem); },
                  abandon_video});
  headless_on_retrace([](long, const uint8_t* memory, const uint8_t* colours) {
    take_frame(memory, colours, false);
  });
  headless_on_sound(
      [](const int16_t* samples, long count) { video.sound.receive(samples, count); });
  return true;
}
