// The CPU time of the live show (the desktop program with its music) against
// what it cannot do without in the same span: a minimal loop that presents a
// 320x200 texture at the refresh rate, plus the emulated chip rendering the
// sound alone. Needs a display (run_live_show_cpu.sh starts a virtual one).
// Usage: live_show_cpu PROGRAM [SECONDS]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/desktop/minimal_loop.h"
#include "platform/opl_emulator.h"
#include "platform/vga.h"

namespace {
constexpr int rate = 48000;
constexpr double vga_refresh_hz = double(vga_refresh_denominator) / vga_refresh_numerator;

double seconds_of(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double cpu_of(const rusage& usage) {
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

double own_cpu() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return cpu_of(usage);
}

struct live_run {
  double cpu_s;
  double wall_s;
};

// The show runs until a stop request after `seconds`, then through its
// closing; its sound goes to SDL's disk driver, which takes it at the pace
// of a real device.
live_run run_live_show(const char* program, double seconds) {
  auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(static_cast<useconds_t>(seconds * 1e6));
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
    std::fprintf(stderr, "live_show_cpu: %s did not end through its closing\n", program);
    std::exit(2);
  }
  return {cpu_of(usage), wall};
}

void after_frame() {}

double minimal_loop_cpu(double seconds, bool software) {
  double before = own_cpu();
  int frames = static_cast<int>(seconds * vga_refresh_hz);
  if (!run_minimal_present_loop(960, 720, frames, software, after_frame)) {
    std::fprintf(stderr, "live_show_cpu: the minimal loop could not open a window\n");
    std::exit(2);
  }
  return own_cpu() - before;
}

double chip_rendering_cpu(double seconds) {
  opl_emulator* chip = opl_emulator_create(rate);
  std::vector<int16_t> buffer(1024);
  double before = own_cpu();
  for (long left = static_cast<long>(seconds * rate); left > 0; left -= 1024)
    opl_emulator_render(chip, buffer.data(), 1024);
  double cpu = own_cpu() - before;
  opl_emulator_destroy(chip);
  return cpu;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: live_show_cpu PROGRAM [SECONDS]\n");
    return 2;
  }
  double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  live_run show = run_live_show(argv[1], seconds);
  double minimal = minimal_loop_cpu(show.wall_s, false);
  double minimal_software = minimal_loop_cpu(show.wall_s, true);
  double chip = chip_rendering_cpu(show.wall_s);
  std::printf("over %.2f s of wall time:\n", show.wall_s);
  std::printf("  live show (desktop program with music)   %7.3f s CPU\n", show.cpu_s);
  std::printf("  minimal SDL present loop                 %7.3f s CPU\n", minimal);
  std::printf("  the same with SDL's software renderer    %7.3f s CPU\n", minimal_software);
  std::printf("  chip rendering alone                     %7.3f s CPU\n", chip);
  std::printf("live show / (minimal loop + chip): %.3f; with the software renderer: %.3f\n",
              show.cpu_s / (minimal + chip), show.cpu_s / (minimal_software + chip));
  return 0;
}
