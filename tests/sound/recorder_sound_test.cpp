// The recorder's sound outputs for a whole show, run as its users run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/chip_output.h"
#include "platform/headless/headless.h"
#include "tests/sound/tool_runs.h"

namespace fs = std::filesystem;

namespace {
TEST(RecorderSound, WavAndChipLogCoverTheWholeShow) {
  fs::path dir = fresh_directory("recorder");
  // One key cuts the static short, the other ends the show at the loop's first test.
  run_result result = run_program(INTRO_RECORD, dir,
                                  "--keys 0,0 --trace trace.txt --wav show.wav --opl-log show.log");
  ASSERT_EQ(result.status, 1) << result.errors;
  std::string trace = read_file(dir / "trace.txt");
  long retraces = static_cast<long>(std::count(trace.begin(), trace.end(), '\n'));
  ASSERT_GT(retraces, 0);

  // The sound lasts until the last retrace, ceil(n x 359200 x rate / 25175000)
  // samples, where the stop comes; then the output's ramp takes it down to
  // silence, ending on 0 instead of cutting it off mid-wave.
  auto samples = read_mono_wav(dir / "show.wav");
  const long show = (retraces * 359200 * headless_sound_rate + 25175000 - 1) / 25175000;
  const long ramp = headless_sound_rate * chip_output_ramp_milliseconds / 1000;
  ASSERT_EQ(long(samples.size()), show + ramp);
  EXPECT_GT(std::abs(int(samples[show - 1])), 100) << "the stop comes while the song sounds";
  EXPECT_EQ(samples.back(), 0);
  int loudest = 0;
  for (int16_t s : samples) loudest = std::max(loudest, std::abs(int(s)));
  EXPECT_GT(loudest, 1000) << "the song is heard";

  // The ticks that ran are those before the last retrace; the stop comes one after.
  long ticks_run = 0;
  while ((ticks_run + 1) * 65536 * 25175000 < retraces * 359200 * 1193182) ++ticks_run;
  auto lines = read_chip_log(dir / "show.log");
  ASSERT_GT(lines.size(), 45u);
  EXPECT_EQ(lines.front().tick, 0);
  long stop_writes = std::count_if(lines.begin(), lines.end(),
                                   [&](const log_line& l) { return l.tick == ticks_run + 1; });
  EXPECT_EQ(stop_writes, 45);
  EXPECT_EQ(lines.back().tick, ticks_run + 1);
  EXPECT_LE(lines[lines.size() - 46].tick, ticks_run);
}
}  // namespace
