#include "tools/intro_record/progress.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/vga.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/progress_line.h"
#include "tools/common/run_outputs.h"

namespace {
struct progress_state {
  long expected = 0;  // frames, with the one at the end
};
progress_state progress;

void show(long n) {
  // The last retrace is the closing's last upload: the show prints its
  // console lines next, and they must not land on the progress line.
  if (progress.expected > 0 && n + 1 >= progress.expected) {
    progress_finish();
    return;
  }
  progress_update(n);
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
  if (!standard_error_is_a_terminal()) return;
  progress.expected = expected_retraces > 0 ? expected_retraces + 1 : 0;  // and the one at the end
  double retrace_seconds = static_cast<double>(vga_refresh_numerator) / vga_refresh_denominator;
  progress_start("recording", "frames", retrace_seconds, progress.expected);
  headless_on_retrace([](long n, const uint8_t*, const uint8_t*) { show(n); });
  headless_on_exit([](int) { progress_clear(); });
}

void report_problem(const char* format, ...) {
  char problem[4096];
  va_list values;
  va_start(values, format);
  std::vsnprintf(problem, sizeof problem, format, values);
  va_end(values);
  report_run_problem(problem);
}
