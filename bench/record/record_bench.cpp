// The default show (one key after a walk of the messages: 3006 retraces and
// the frame at the end, 42.9 s of show) recorded by intro-record, timed on the
// wall clock, since the work is done in the recorder and its ffmpeg. The
// figure is x_real_time: seconds of show recorded per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"

extern char** environ;

namespace {
constexpr long show_retraces = static_retraces + first_walk_retraces + closing_retraces;
constexpr double show_seconds =
    (show_retraces + 1) * double{headless_retrace_numerator} / double{headless_retrace_denominator};

// Runs the recorder with these arguments, its console lines dropped; its
// status is the show's, 1.
bool record(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), INTRO_RECORD);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int started = posix_spawn(&pid, INTRO_RECORD, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 1;
}

std::string scratch_file(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/record-bench-" +
         std::to_string(getpid()) + "-" + name;
}

void record_video(benchmark::State& state, std::vector<std::string> extra, const char* name) {
  std::string video = scratch_file(name);
  extra.insert(extra.begin(), {"--video", video});
  for (auto _ : state) {
    if (!record(extra)) {
      state.SkipWithError("intro-record failed (is ffmpeg installed?)");
      break;
    }
  }
  std::remove(video.c_str());
  state.counters["x_real_time"] =
      benchmark::Counter(show_seconds * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The default: H.264 + AAC in MP4 at 640x400.
void default_video(benchmark::State& state) { record_video(state, {}, "show.mp4"); }
BENCHMARK(default_video)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// Square pixels at 1600x1200: why it is not the default.
void square_pixel_video(benchmark::State& state) {
  record_video(state, {"--scale", "4:3"}, "show-4x3.mp4");
}
BENCHMARK(square_pixel_video)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Lossless FFV1 + FLAC in Matroska at 640x400.
void lossless_video(benchmark::State& state) {
  record_video(state, {"--lossless", "--scale", "2x"}, "show.mkv");
}
BENCHMARK(lossless_video)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
}  // namespace
