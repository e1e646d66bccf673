// Ten seconds of the show's frame loop on the desktop machine in a 960x720
// window: the refresh rate it keeps, how evenly, and the CPU time it takes
// next to a minimal loop that only presents a 320x200 texture at the same
// rate in a window of the same size; and the show program's own CPU time with
// the renderer SDL picks and with SDL's software renderer. Then the show's
// loop and the minimal loop again, each beside one busy loop per core: the
// rate each keeps when wakes come late.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/desktop/minimal_loop.h"
#include "platform/console.h"
#include "platform/desktop/desktop_window.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

namespace {
constexpr int window_width = 960;
constexpr int window_height = 720;
constexpr int warm_up_frames = 10;  // the window appearing, the first uploads
constexpr int frames = 701;         // 700 refreshes measured, just under 10 s
constexpr double vga_refresh_hz = double(vga_refresh_denominator) / vga_refresh_numerator;

using steady = std::chrono::steady_clock;
std::vector<steady::time_point> returns;

double cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The rate of the returns, how evenly they come, and how far they fall from
// the grid of the first one: on a grid anchored to its origin the median
// return is as near to it as wakes are punctual; on a grid that moved it is
// anywhere up to half a period away.
struct figures {
  double rate_hz;
  double median_grid_offset_ms;
  double p99_deviation_ms;
  double cpu_s;
};

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

figures figures_of(const std::vector<steady::time_point>& times, double cpu) {
  std::vector<double> deviations;
  std::vector<double> grid_offsets;
  double period_s = 1.0 / vga_refresh_hz;
  for (size_t i = 1; i < times.size(); ++i) {
    double interval = std::chrono::duration<double>(times[i] - times[i - 1]).count();
    deviations.push_back(std::fabs(interval - period_s) * 1000.0);
    double since_first = std::chrono::duration<double>(times[i] - times.front()).count();
    grid_offsets.push_back(std::fabs(std::remainder(since_first, period_s)) * 1000.0);
  }
  std::sort(deviations.begin(), deviations.end());
  double span = std::chrono::duration<double>(times.back() - times.front()).count();
  return {(times.size() - 1) / span, median_of(grid_offsets),
          deviations[deviations.size() * 99 / 100], cpu};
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

figures run_show_loop() {
  desktop_set_initial_window_size(window_width, window_height);
  bios_set_video_mode(0x13);
  draw_backdrop();
  double cpu_before = 0;
  for (int frame = -warm_up_frames; frame < frames; ++frame) {
    if (frame == 0) {
      returns.clear();
      cpu_before = cpu_seconds();
    }
    typical_frame_work(frame + warm_up_frames);
    if (frame > -warm_up_frames)
      for (int ball = 3; ball >= 0; --ball) ball_rows(ball, frame + warm_up_frames - 1, false);
    vga_wait_retrace();
    returns.push_back(steady::now());
    for (int ball = 0; ball < 4; ++ball) ball_rows(ball, frame + warm_up_frames, true);
  }
  double cpu = cpu_seconds() - cpu_before;
  bios_set_video_mode(3);
  return figures_of(returns, cpu);
}

// The show program itself for a few seconds, with the renderer SDL picks and
// with SDL's software renderer asked for by name, as a user may: the desktop
// machine must draw into the window's own pixels in both, at the same cost.
// The CPU time is the program's, from its start to its end after a stop signal.
constexpr int show_program_seconds = 8;

double show_program_cpu(const char* render_driver) {
  pid_t child = fork();
  if (child == 0) {
    if (render_driver) setenv("SDL_RENDER_DRIVER", render_driver, 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execl(INTRO_PROGRAM, INTRO_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) process_exit(2);
  sleep(show_program_seconds);
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
    std::fprintf(stderr,
                 "desktop_pacing_bench: the show program did not run and end as it should\n");
    process_exit(2);
  }
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double minimal_cpu_before = 0;
int minimal_frames_done = 0;

void note_minimal_frame() {
  returns.push_back(steady::now());
  if (++minimal_frames_done == warm_up_frames) {
    returns.clear();
    minimal_cpu_before = cpu_seconds();
  }
}

figures run_minimal_loop(bool software) {
  returns.clear();
  minimal_frames_done = 0;
  if (!run_minimal_present_loop(window_width, window_height, warm_up_frames + frames, software,
                                note_minimal_frame)) {
    std::fprintf(stderr, "desktop_pacing_bench: the minimal loop could not open a window\n");
    process_exit(2);
  }
  return figures_of(returns, cpu_seconds() - minimal_cpu_before);
}

// Processes that only spin, one per core, until they are killed.
std::vector<pid_t> start_busy_loops(int count) {
  std::vector<pid_t> loops;
  for (int i = 0; i < count; ++i) {
    pid_t child = fork();
    if (child == 0) {
      volatile unsigned spin = 0;
      for (;;) spin = spin + 1;
    }
    if (child > 0) loops.push_back(child);
  }
  return loops;
}

void stop_busy_loops(const std::vector<pid_t>& loops) {
  for (pid_t loop : loops) kill(loop, SIGKILL);
  for (pid_t loop : loops) waitpid(loop, nullptr, 0);
}

void print_row(const char* name, const figures& f) {
  std::printf("%-36s %12.4f %+10.4f %%  %14.3f  %10.3f  %9.3f\n", name, f.rate_hz,
              (f.rate_hz / vga_refresh_hz - 1.0) * 100.0, f.median_grid_offset_ms,
              f.p99_deviation_ms, f.cpu_s);
}
}  // namespace

int main() {
  double program_default = show_program_cpu(nullptr);
  double program_software = show_program_cpu("software");
  figures show = run_show_loop();
  figures minimal = run_minimal_loop(false);
  figures minimal_software = run_minimal_loop(true);
  int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<pid_t> busy = start_busy_loops(cores);
  figures show_loaded = run_show_loop();
  figures minimal_loaded = run_minimal_loop(false);
  figures minimal_software_loaded = run_minimal_loop(true);
  stop_busy_loops(busy);
  std::printf("%d frames after %d to warm up, in a %dx%d window; the VGA refresh is %.4f Hz\n\n",
              frames, warm_up_frames, window_width, window_height, vga_refresh_hz);
  std::printf("%-36s %12s %13s  %14s  %10s  %9s\n", "loop", "rate (Hz)", "off by", "grid offset ms",
              "p99 dev ms", "CPU s");
  print_row("desktop machine, typical frames", show);
  print_row("minimal SDL loop, default renderer", minimal);
  print_row("minimal SDL loop, software renderer", minimal_software);
  std::printf("beside %d busy loops:\n", cores);
  print_row("desktop machine, typical frames", show_loaded);
  print_row("minimal SDL loop, default renderer", minimal_loaded);
  print_row("minimal SDL loop, software renderer", minimal_software_loaded);
  std::printf(
      "\nCPU time of the desktop machine / minimal loop: %.3f (default renderer), "
      "%.3f (software renderer)\n",
      show.cpu_s / minimal.cpu_s, show.cpu_s / minimal_software.cpu_s);
  std::printf(
      "\nThe show program for %d s: %.3f CPU s with the renderer SDL picks, %.3f with "
      "SDL_RENDER_DRIVER=software (%.2f x)\n",
      show_program_seconds, program_default, program_software, program_software / program_default);
  std::fflush(stdout);
  process_exit(0);
}
