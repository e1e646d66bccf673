#include "tools/intro_record/progress.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "tools/intro_record/cleanup.h"

namespace {
using wall_clock = std::chrono::steady_clock;
wall_clock::time_point started;
wall_clock::time_point last_shown;
long expected = 0;  // frames, with the one at the end
bool shown = false;
bool finished = false;

double show_seconds(long retraces) {
  return static_cast<double>(retraces) * headless_retrace_numerator / headless_retrace_denominator;
}

void clear() {
  if (shown) std::fputs("\r\033[K", stderr);
  shown = false;
}

void show(long n) {
  // The last retrace is the closing's last upload: the show prints its
  // console lines next, and they must not land on the progress line.
  if (finished) return;
  if (expected > 0 && n + 1 >= expected) {
    clear();
    finished = true;
    return;
  }
  auto now = wall_clock::now();
  if (shown && now - last_shown < std::chrono::milliseconds(250)) return;
  last_shown = now;
  shown = true;
  double wall = std::chrono::duration<double>(now - started).count();
  double speed = wall > 0 ? show_seconds(n) / wall : 0;
  char line[160];
  int length = std::snprintf(line, sizeof line, "\rrecording: %ld", n);
  if (expected > 0) length += std::snprintf(line + length, sizeof line - length, " of %ld", expected);
  length += std::snprintf(line + length, sizeof line - length, " frames, %.1fx real time", speed);
  if (expected > n && speed > 0) {
    long left = std::lround(show_seconds(expected - n) / speed);
    std::snprintf(line + length, sizeof line - length, ", %ld:%02ld left", left / 60, left % 60);
  }
  std::fprintf(stderr, "%s\033[K", line);
}

}  // namespace

long expected_show_retraces(std::vector<long> keys) {
  std::sort(keys.begin(), keys.end());
  if (keys.empty()) return 0;
  long static_end = std::min(keys[0], long{static_fade_retraces}) + static_tail_retraces;
  size_t ending = keys[0] <= static_end ? 1 : 0;  // the static took the first key
  if (ending >= keys.size()) return 0;
  return std::max(keys[ending], static_end) + closing_retraces;
}

void start_progress(long expected_retraces) {
  if (!isatty(STDERR_FILENO)) return;
  expected = expected_retraces > 0 ? expected_retraces + 1 : 0;  // and the one at the end
  started = wall_clock::now();
  headless_on_retrace([](long n, const uint8_t*, const uint8_t*) { show(n); });
  headless_on_exit([](int) { clear(); });
  on_abandon(clear);
}

void report_problem(const char* format, ...) {
  clear();
  std::fputs("intro-record: ", stderr);
  va_list values;
  va_start(values, format);
  std::vfprintf(stderr, format, values);
  va_end(values);
  std::fputc('\n', stderr);
}
