// The default show (one key after a walk of the messages: 3006 retraces and
// the frame at the end, 42.9 s of show) recorded by intro-record, timed on the
// wall clock, since the work is done in the recorder and its ffmpeg. The
// figure is x_real_time: seconds of show recorded per second.
//
// The trace's cost: a long run with --trace beside the same run writing
// nothing, taken in turns.
//
// Beside it, the recorder against ffmpeg alone: the recorder's exact frames,
// sound and ffmpeg arguments are caught once by a stand-in ffmpeg, and then
// ffmpeg encodes them from files, with nothing else to wait for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "intro/phase_lengths.h"
#include "platform/vga.h"

extern char** environ;

namespace {
constexpr long show_retraces = static_retraces + first_walk_retraces + closing_retraces;
constexpr double show_seconds =
    (show_retraces + 1) * double{vga_refresh_numerator} / double{vga_refresh_denominator};

// Runs a program (from PATH if `search`) with its standard output dropped and
// these files as descriptors 3 and 4 where given; returns its exit status.
int run(const std::vector<std::string>& command, bool search, const std::string& on_3 = "",
        const std::string& on_4 = "") {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (!on_3.empty()) posix_spawn_file_actions_addopen(&actions, 3, on_3.c_str(), O_RDONLY, 0);
  if (!on_4.empty()) posix_spawn_file_actions_addopen(&actions, 4, on_4.c_str(), O_RDONLY, 0);
  pid_t pid;
  int started = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (started != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs the recorder with these arguments, its console lines dropped; its
// status is the show's, 1.
bool record(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), INTRO_RECORD);
  return run(arguments, false) == 1;
}

std::string scratch_file(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/record-bench-" +
         std::to_string(getpid()) + "-" + name;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the recorder gives ffmpeg for the default video, caught by a stand-in
// ffmpeg found first on PATH: its arguments, one a line, and its two inputs.
struct caught_encoding {
  std::string folder, arguments, frames, sound;
};

bool catch_encoding(caught_encoding& caught) {
  caught.folder = scratch_file("caught");
  caught.arguments = caught.folder + "/arguments";
  caught.frames = caught.folder + "/frames.raw";
  caught.sound = caught.folder + "/sound.raw";
  if (run({"mkdir", "-p", caught.folder}, true) != 0) return false;
  std::ofstream(caught.folder + "/ffmpeg")
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" >'" << caught.arguments << "'\n"
      << "cat <&3 >'" << caught.frames << "' &\ncat <&4 >'" << caught.sound << "'\nwait\n";
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  std::string video = caught.folder + "/unused.mp4";
  return run({"chmod", "+x", caught.folder + "/ffmpeg"}, true) == 0 &&
         run({"env", "PATH=" + caught.folder + ":" + path, INTRO_RECORD, "--video", video}, true) ==
             1;
}

// The caught arguments, writing to `output` instead.
std::vector<std::string> encoder_command(const caught_encoding& caught, const std::string& output) {
  std::vector<std::string> command{"ffmpeg"};
  std::ifstream in(caught.arguments);
  for (std::string line; std::getline(in, line);) command.push_back(line);
  command.back() = "file:" + output;
  return command;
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
  state.counters["x_real_time"] = benchmark::Counter(
      show_seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The default: H.264 + AAC in MP4 at 640x400.
void default_video(benchmark::State& state) { record_video(state, {}, "show.mp4"); }
BENCHMARK(default_video)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The default video by the recorder, and ffmpeg alone encoding the same frames
// from files, taken in turns so that both see the same load. ratio is the
// recorder's time over ffmpeg's: how far its own work is hidden behind the encoder.
void recorder_beside_encoder_alone(benchmark::State& state) {
  caught_encoding caught;
  if (!catch_encoding(caught)) {
    state.SkipWithError("could not catch the recorder's encoding (is ffmpeg installed?)");
    return;
  }
  std::string video = scratch_file("beside.mp4");
  std::vector<std::string> alone = encoder_command(caught, scratch_file("alone.mp4"));
  double recorder = 0, encoder = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (run(alone, true, caught.frames, caught.sound) != 0) {
      state.SkipWithError("ffmpeg alone failed");
      break;
    }
    encoder += seconds_since(start);
    start = std::chrono::steady_clock::now();
    if (!record({"--video", video})) {
      state.SkipWithError("intro-record failed");
      break;
    }
    recorder += seconds_since(start);
  }
  run({"rm", "-rf", caught.folder, video, alone.back().substr(5)}, true);
  double runs = static_cast<double>(state.iterations());
  state.counters["recorder_s"] = recorder / runs;
  state.counters["ffmpeg_alone_s"] = encoder / runs;
  state.counters["ratio"] = recorder / encoder;
}
BENCHMARK(recorder_beside_encoder_alone)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(5);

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
// 100000 retraces (and the closing's), with --trace and with no output at
// all, in turns. ratio is the first's time over the second's: the trace's
// CRCs and lines are to cost at most 3 times what the show itself does
// (ratio 4 at most).
void trace_beside_no_output(benchmark::State& state) {
  std::string trace = scratch_file("trace.txt");
  std::vector<std::string> keys{"--keys", "100000"};
  std::vector<std::string> traced = keys;
  traced.insert(traced.end(), {"--trace", trace});
  double with_trace = 0, without = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!record(keys)) {
      state.SkipWithError("intro-record failed");
      break;
    }
    without += seconds_since(start);
    start = std::chrono::steady_clock::now();
    if (!record(traced)) {
      state.SkipWithError("intro-record --trace failed");
      break;
    }
    with_trace += seconds_since(start);
  }
  std::remove(trace.c_str());
  double runs = static_cast<double>(state.iterations());
  state.counters["trace_s"] = with_trace / runs;
  state.counters["no_output_s"] = without / runs;
  state.counters["ratio"] = with_trace / without;
}
BENCHMARK(trace_beside_no_output)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
}  // namespace
