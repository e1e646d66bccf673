// The driver's key cases, each a whole show run in a child process: the show's
// state is program-wide and lives for one run, as on the real machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "display/sprites.h"
#include "intro/intro.h"
#include "intro/phase_lengths.h"
#include "intro/show_state.h"
#include "platform/headless/headless.h"
#include "tests/child_checks.h"

namespace {
[[noreturn]] void run_show(std::initializer_list<long> keys) {
  if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(3);
  for (long key : keys) headless_schedule_key(key);
  intro_main();
}

TEST(DriverDeathTest, KeyWaitingBeforeTheLoopRunsNoFrame) {
  // One key is taken by the static; the other is waiting at the loop's first test.
  EXPECT_EXIT(
      {
        headless_on_exit([](int) {
          require(headless_retrace_count() == static_tail_retraces + closing_retraces,
                  "the static's tail and the closing");
          require(message_index == 1, "no line change ran");
          require(bottom_sweep.current == 0 && bottom_sweep.previous == -1,
                  "no cycle ran and no reversal");
          require(side_sweep.current == 0 && side_sweep.previous == -1, "side sweep untouched");
          std::fprintf(stderr, "checked\n");
        });
        run_show({0, 0});
      },
      testing::ExitedWithCode(1), "checked");
}

TEST(DriverDeathTest, KeyDuringACycleStillReversesTheSweeps) {
  // The key comes right after frame 9's wait: frames 0..9 run, ten steps, then
  // the cut cycle still turns the two sideways sweeps.
  EXPECT_EXIT(
      {
        headless_on_exit([](int) {
          require(headless_retrace_count() == static_retraces + 10 + closing_retraces,
                  "ten frames waited");
          require(bottom_sweep.current == 9 && bottom_sweep.previous == 10, "bottom reversed");
          require(top_sweep.current == 311 && top_sweep.previous == 310, "top reversed");
          require(side_sweep.current == 10 && side_sweep.previous == 9, "side not reversed");
          std::fprintf(stderr, "checked\n");
        });
        run_show({static_retraces + 10});
      },
      testing::ExitedWithCode(1), "checked");
}

TEST(DriverDeathTest, FrameIndexWrapsEveryCycleAndSlotTwoStaysEmpty) {
  EXPECT_EXIT(
      {
        static long loop_frames = 0;
        headless_on_retrace([](long n, const uint8_t*, const uint8_t*) {
          if (n <= static_retraces || n > static_retraces + 600) return;
          require(frame_index == loop_frames % 256, "frame_index counts 0..255 and wraps");
          ++loop_frames;
        });
        headless_on_exit([](int) {
          require(loop_frames == 600, "600 frames seen");
          require(sprite_slots[0] && sprite_slots[1] && sprite_slots[3] && sprite_slots[4],
                  "the four balls' slots are in use");
          require(sprite_slots[2] == nullptr, "slot 2 is never used");
          // Two line changes per cycle: at frames 0 and 127 of cycles 0, 1 and 2.
          require(message_index == 1 + 5, "five line changes");
          std::fprintf(stderr, "checked\n");
        });
        run_show({static_retraces + 600});
      },
      testing::ExitedWithCode(1), "checked");
}
}  // namespace
