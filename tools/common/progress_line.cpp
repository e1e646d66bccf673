#include "tools/common/progress_line.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "tools/common/given_descriptors.h"
#include "tools/common/output_target.h"

namespace {
using wall_clock = std::chrono::steady_clock;

struct progress_state {
  bool on = false;
  bool shown = false;
  const char* verb = "";
  const char* unit = "";
  double unit_seconds = 0;
  long total = 0;
  wall_clock::time_point started, last_shown;
};
progress_state progress;
}  // namespace

void progress_start(const char* verb, const char* unit, double unit_seconds, long total) {
  if (!standard_error_is_a_terminal() || outputs_write_standard_error()) return;
  progress = {true, false, verb, unit, unit_seconds, total, wall_clock::now(), {}};
}

void progress_update(long done) {
  if (!progress.on) return;
  auto now = wall_clock::now();
  if (progress.shown && now - progress.last_shown < std::chrono::milliseconds(250)) return;
  progress.last_shown = now;
  progress.shown = true;
  double wall = std::chrono::duration<double>(now - progress.started).count();
  double speed = wall > 0 ? done * progress.unit_seconds / wall : 0;
  char line[160];
  int length = std::snprintf(line, sizeof line, "\r%s: %ld", progress.verb, done);
  if (progress.total > 0)
    length += std::snprintf(line + length, sizeof line - length, " of %ld", progress.total);
  length += std::snprintf(line + length, sizeof line - length, " %s, %.1fx real time",
                          progress.unit, speed);
  if (progress.total > done && speed > 0) {
    long left = std::lround((progress.total - done) * progress.unit_seconds / speed);
    std::snprintf(line + length, sizeof line - length, ", %ld:%02ld left", left / 60, left % 60);
  }
  std::fprintf(stderr, "%s\033[K", line);
}

void progress_clear() {
  if (progress.shown) std::fputs("\r\033[K", stderr);
  progress.shown = false;
}

void progress_finish() {
  progress_clear();
  progress.on = false;
}
