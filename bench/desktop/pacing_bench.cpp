// The desktop machine's refresh pacing, beside a minimal SDL loop in the same
// run, in a 960x720 window: the rate each keeps, how evenly, and the CPU time
// each takes, on an idle machine and beside one busy loop per core; how far
// the picture and the music part over the same span; and the show program's
// own CPU time with the renderer SDL picks and with SDL's software renderer.
// Needs a display, and a sound output for the music (run.sh starts a virtual
// display and a sound server of its own). DESKTOP_BENCH_SECONDS sets the span
// of each loop, 60 s unless it says otherwise.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/desktop/minimal_loop.h"
#include "platform/console.h"
#include "platform/desktop/desktop_window.h"
#include "platform/desktop/rules/monotonic_clock.h"
#include "platform/fm_chip.h"
#include "platform/keyboard.h"
#include "platform/timer_tick.h"
#include "platform/vga.h"

namespace {
constexpr int window_width = 960;
constexpr int window_height = 720;
constexpr int warm_up_frames = 10;  // the window appearing, the first uploads
constexpr double vga_refresh_hz = double(vga_refresh_denominator) / vga_refresh_numerator;

int measured_frames() {
  const char* given = std::getenv("DESKTOP_BENCH_SECONDS");
  double seconds = given && std::atof(given) > 0 ? std::atof(given) : 60.0;
  return static_cast<int>(seconds * vga_refresh_hz) + 1;
}

double cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// When each measured wait returned, on the monotonic clock.
std::vector<int64_t> returns;

// The rate of the returns, how evenly they come, and how far they fall from
// the grid of the first one: on a grid anchored to its origin the median
// return is as near to it as wakes are punctual; on a grid that moved it is
// anywhere up to half a period away.
struct figures {
  double rate_hz;
  double error_ppm;  // from the VGA's rate, in millionths: 100 is 0.01 %
  double median_grid_offset_ms;
  double p99_deviation_ms;
  double cpu_s;
  double span_s;
};

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

figures figures_of(const std::vector<int64_t>& times, double cpu) {
  std::vector<double> deviations;
  std::vector<double> grid_offsets;
  double period_s = 1.0 / vga_refresh_hz;
  for (size_t i = 1; i < times.size(); ++i) {
    double interval = double(times[i] - times[i - 1]) / 1e9;
    deviations.push_back(std::fabs(interval - period_s) * 1000.0);
    double since_first = double(times[i] - times.front()) / 1e9;
    grid_offsets.push_back(std::fabs(std::remainder(since_first, period_s)) * 1000.0);
  }
  std::sort(deviations.begin(), deviations.end());
  double span = double(times.back() - times.front()) / 1e9;
  double rate = double(times.size() - 1) / span;
  return {rate,
          (rate / vga_refresh_hz - 1.0) * 1e6,
          median_of(grid_offsets),
          deviations[deviations.size() * 99 / 100],
          cpu,
          span};
}

// What a frame of the show asks of the machine besides the wait: the key
// test, a palette change and upload, and four balls moved over the picture.
uint8_t colour_table[vga_colour_table_size];
uint8_t ball_background[4][16 * 16];

void draw_backdrop() {
  for (int i = 0; i < vga_memory_size; ++i)
    vga_memory[i] = static_cast<uint8_t>(32 + (i / vga_columns + i) % 5 * 7);
  for (int e = 0; e < 256; ++e)
    for (int c = 0; c < 3; ++c) colour_table[3 * e + c] = static_cast<uint8_t>((e * (c + 1)) % 64);
}

void ball_rows(int ball, int frame, bool draw) {
  int x = (frame * (ball + 1) * 3) % (vga_columns - 16);
  int y = (ball * 50 + frame) % (vga_rows - 16);
  for (int row = 0; row < 16; ++row) {
    uint8_t* screen = &vga_memory[(y + row) * vga_columns + x];
    uint8_t* saved = &ball_background[ball][row * 16];
    if (draw) {
      std::memcpy(saved, screen, 16);
      std::memset(screen, 15 + row / 2, 16);
    } else {
      std::memcpy(screen, saved, 16);
    }
  }
}

void typical_frame_work(int frame) {
  bios_key_waiting();
  for (int c = 0; c < 3; ++c) {
    colour_table[3 + c] = static_cast<uint8_t>(frame % 64);
    colour_table[6 + c] = static_cast<uint8_t>(63 - frame % 64);
  }
  vga_load_colour_table(colour_table);
}

// The timer ticks the music would play on, each noted when the sound
// output's callback runs it: the music's own clock, the sound card's.
struct tick_log {
  std::vector<int64_t> times;
  std::atomic<int> count{0};
};
tick_log ticks;

void note_tick() {
  int k = ticks.count.load(std::memory_order_relaxed);
  if (k < static_cast<int>(ticks.times.size())) ticks.times[k] = monotonic_now_ns();
  ticks.count.store(k + 1, std::memory_order_release);
}

// The show's frame loop on the desktop machine; with `music`, the timer
// ticks run from the first measured frame on.
figures run_show_loop(bool music) {
  desktop_set_initial_window_size(window_width, window_height);
  bios_set_video_mode(0x13);
  draw_backdrop();
  int frames = measured_frames();
  double cpu_before = 0;
  for (int frame = -warm_up_frames; frame < frames; ++frame) {
    if (frame == 0) {
      returns.clear();
      cpu_before = cpu_seconds();
      if (music) {
        ticks.times.assign(static_cast<size_t>(frames / vga_refresh_hz * timer_tick_hz) + 64, 0);
        ticks.count = 0;
        returns.push_back(monotonic_now_ns());  // the music's start, retrace 0 of the picture
        timer_tick_attach(note_tick);
      }
    }
    typical_frame_work(frame + warm_up_frames);
    if (frame > -warm_up_frames)
      for (int ball = 3; ball >= 0; --ball) ball_rows(ball, frame + warm_up_frames - 1, false);
    vga_wait_retrace();
    returns.push_back(monotonic_now_ns());
    for (int ball = 0; ball < 4; ++ball) ball_rows(ball, frame + warm_up_frames, true);
  }
  if (music) timer_tick_detach();
  double cpu = cpu_seconds() - cpu_before;
  bios_set_video_mode(3);
  std::vector<int64_t> waits(returns.begin() + (music ? 1 : 0), returns.end());
  return figures_of(waits, cpu);
}

double minimal_cpu_before = 0;
int minimal_frames_done = 0;

void note_minimal_frame() {
  returns.push_back(monotonic_now_ns());
  if (++minimal_frames_done == warm_up_frames) {
    returns.clear();
    minimal_cpu_before = cpu_seconds();
  }
}

// The minimal SDL loop, false when it could not open a window.
bool run_minimal_loop(bool software, figures& result) {
  returns.clear();
  minimal_frames_done = 0;
  if (!run_minimal_present_loop(window_width, window_height, warm_up_frames + measured_frames(),
                                software, note_minimal_frame))
    return false;
  result = figures_of(returns, cpu_seconds() - minimal_cpu_before);
  return true;
}

// Processes that only spin, one per core, for as long as this lives.
struct busy_loops {
  std::vector<pid_t> loops;

  explicit busy_loops(bool wanted) {
    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; wanted && i < cores; ++i) {
      pid_t child = fork();
      if (child == 0) {
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1;
      }
      if (child > 0) loops.push_back(child);
    }
  }
  ~busy_loops() {
    for (pid_t loop : loops) kill(loop, SIGKILL);
    for (pid_t loop : loops) waitpid(loop, nullptr, 0);
  }
};

// The show's loop, then the minimal loop with SDL's default renderer and
// with its software one, each for the same span under the same load.
// excess_ppm is how much further from the VGA's rate the show ran than the
// nearer of the two minimal loops.
void pacing_beside_minimal_loop(benchmark::State& state, bool busy) {
  busy_loops load(busy);
  for (auto _ : state) {
    figures show = run_show_loop(false);
    figures minimal{}, minimal_software{};
    if (!run_minimal_loop(false, minimal) || !run_minimal_loop(true, minimal_software)) {
      state.SkipWithError("the minimal loop could not open a window");
      break;
    }
    state.SetIterationTime(show.span_s);
    state.counters["busy_loops"] = double(load.loops.size());
    state.counters["show_Hz"] = show.rate_hz;
    state.counters["show_err_ppm"] = show.error_ppm;
    state.counters["minimal_err_ppm"] = minimal.error_ppm;
    state.counters["minimal_sw_err_ppm"] = minimal_software.error_ppm;
    state.counters["excess_ppm"] =
        std::fabs(show.error_ppm) -
        std::min(std::fabs(minimal.error_ppm), std::fabs(minimal_software.error_ppm));
    state.counters["show_p99_dev_ms"] = show.p99_deviation_ms;
    state.counters["minimal_sw_p99_dev_ms"] = minimal_software.p99_deviation_ms;
    state.counters["show_grid_ms"] = show.median_grid_offset_ms;
    state.counters["cpu_vs_minimal"] = show.cpu_s / minimal.cpu_s;
    state.counters["cpu_vs_minimal_sw"] = show.cpu_s / minimal_software.cpu_s;
  }
}
BENCHMARK_CAPTURE(pacing_beside_minimal_loop, idle, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(pacing_beside_minimal_loop, beside_busy_loops, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Picture against music: at each timer tick, the refreshes drawn by then
// against the ticks run, in milliseconds of show. What a sound output adds
// (its buffer, its latency) is the same all along, so the figure is how far
// the two have moved apart since the start: over the last two seconds of the
// span against the first two, each a median, as the output's callback comes
// a buffer at a time.
double picture_to_music_offset_ms() {
  int count = ticks.count.load(std::memory_order_acquire);
  count = std::min(count, static_cast<int>(ticks.times.size()));
  if (count < 4 * int(timer_tick_hz)) return NAN;
  double period_ms = 1000.0 / vga_refresh_hz;
  double tick_ms = 1000.0 / timer_tick_hz;
  std::vector<double> first, last;
  int two_seconds = 2 * int(timer_tick_hz);
  for (int k = 0; k < count; ++k) {
    // returns[0] is the music's start; returns[i] is when refresh i was drawn.
    auto drawn = std::upper_bound(returns.begin() + 1, returns.end(), ticks.times[k]);
    double offset = double(drawn - returns.begin() - 1) * period_ms - double(k + 1) * tick_ms;
    if (k < two_seconds) first.push_back(offset);
    if (k >= count - two_seconds) last.push_back(offset);
  }
  return median_of(last) - median_of(first);
}

// A sound output may take a while to settle after it opens (PulseAudio's
// null sink takes one buffer, then none for two seconds): the ticks run
// until they come at their pace, so that the span measures the picture and
// the music, not the start.
bool sound_settled() {
  ticks.times.assign(static_cast<size_t>(20 * timer_tick_hz), 0);
  ticks.count = 0;
  timer_tick_attach(note_tick);
  int64_t give_up = monotonic_now_ns() + 15000000000;
  int steady = 0;
  for (int seen = 0; steady < int(timer_tick_hz) && monotonic_now_ns() < give_up;) {
    sleep_until_ns(monotonic_now_ns() + 10000000);
    int count = ticks.count.load(std::memory_order_acquire);
    if (count < 2 || count == seen) continue;
    seen = count;
    int64_t gap = ticks.times[std::min(count, int(ticks.times.size())) - 1] -
                  ticks.times[std::min(count, int(ticks.times.size())) - 2];
    steady = gap < 100000000 ? steady + 1 : 0;
  }
  timer_tick_detach();
  return steady >= int(timer_tick_hz);
}

// How fast the music's clock ran against the computer's, in millionths,
// from a straight line through the ticks' times: what the offset is made
// of when the picture keeps the computer's clock.
double music_clock_error_ppm() {
  int count =
      std::min(ticks.count.load(std::memory_order_acquire), static_cast<int>(ticks.times.size()));
  if (count < 2) return NAN;
  double mean_k = (count - 1) / 2.0, mean_t = 0;
  for (int k = 0; k < count; ++k) mean_t += double(ticks.times[k] - ticks.times[0]) / count;
  double covariance = 0, variance = 0;
  for (int k = 0; k < count; ++k) {
    covariance += (k - mean_k) * (double(ticks.times[k] - ticks.times[0]) - mean_t);
    variance += (k - mean_k) * (k - mean_k);
  }
  double tick_ns = 1e9 / timer_tick_hz;
  return (tick_ns / (covariance / variance) - 1.0) * 1e6;
}

void picture_beside_music(benchmark::State& state, bool busy) {
  if (!fm_chip_detect() || !sound_settled()) {
    state.SkipWithError("no sound output that plays (run.sh starts one with pulseaudio)");
    return;
  }
  busy_loops load(busy);
  for (auto _ : state) {
    figures show = run_show_loop(true);
    state.SetIterationTime(show.span_s);
    state.counters["busy_loops"] = double(load.loops.size());
    state.counters["show_err_ppm"] = show.error_ppm;
    state.counters["music_err_ppm"] = music_clock_error_ppm();
    state.counters["offset_ms"] = picture_to_music_offset_ms();
  }
}
BENCHMARK_CAPTURE(picture_beside_music, idle, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(picture_beside_music, beside_busy_loops, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The show program itself for a few seconds, with the renderer SDL picks and
// with SDL's software renderer asked for by name, as a user may: the desktop
// machine must draw into the window's own pixels in both, at the same cost.
// The CPU time is the program's, from its start to its end after a stop signal.
constexpr int show_program_seconds = 8;

void show_program_cpu(benchmark::State& state, const char* render_driver) {
  for (auto _ : state) {
    pid_t child = fork();
    if (child == 0) {
      if (render_driver) setenv("SDL_RENDER_DRIVER", render_driver, 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
      execl(INTRO_PROGRAM, INTRO_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child < 0) {
      state.SkipWithError("cannot start the show program");
      break;
    }
    sleep(show_program_seconds);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("the show program did not run and end as it should");
      break;
    }
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    state.SetIterationTime(show_program_seconds);
    state.counters["cpu_s"] = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
}
BENCHMARK_CAPTURE(show_program_cpu, default_renderer, nullptr)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(show_program_cpu, software_renderer, "software")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  // The sound device is closed and SDL shut down as the show does it.
  process_exit(0);
}
