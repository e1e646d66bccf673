// Where the timer ticks fall among the samples, on the headless machine's
// virtual clock as the show drives it (one step per retrace).
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "platform/timer_tick.h"

namespace {
// The tick's moment from the timer's own figures, not from the code's reduced
// fraction: tick k sounds before sample s when s / rate >= k * 65536 / 1193182.
bool sample_is_at_or_after_tick(int64_t sample, int64_t k) {
  return sample * 1193182 >= k * 65536 * 48000;
}

TEST(TickClock, EachTickPrecedesTheFirstSampleAtOrAfterItsMoment) {
  for (int64_t k : {1L, 2L, 3L, 1000L, 65543L, 65544L, 10000000L}) {
    int64_t sample = timer_tick_first_sample(k, 48000);
    EXPECT_TRUE(sample_is_at_or_after_tick(sample, k)) << "tick " << k;
    EXPECT_FALSE(sample_is_at_or_after_tick(sample - 1, k)) << "tick " << k;
  }
  EXPECT_EQ(timer_tick_first_sample(1, 48000), 2637);  // 2636.4 samples after the attach
}

TEST(TickClock, AnHourHoldsTheTimersCountOfTicksWithoutDrift) {
  // 3600 s x 1193182 / 65536 = 65543.3: a rounded samples-per-tick (2636 or
  // 2637) would be off by about 25 ticks after an hour.
  const int64_t hour = 3600 * 48000;
  EXPECT_LE(timer_tick_first_sample(65543, 48000), hour);
  EXPECT_GT(timer_tick_first_sample(65544, 48000), hour);
  EXPECT_LE(timer_tick_first_sample(655434, 48000), 10 * hour);  // 655434.4 in ten hours
  EXPECT_GT(timer_tick_first_sample(655435, 48000), 10 * hour);
}

// The handler notes how many samples had been handed over when each tick ran.
std::vector<long> samples_before_tick;
long samples_heard = 0;

TEST(TickClock, HeadlessTicksRunBetweenTheRightSamplesAcrossRetraces) {
  headless_on_sound([](const int16_t*, long count) { samples_heard += count; });
  timer_tick_attach([] { samples_before_tick.push_back(samples_heard); });
  const long retraces = 701;  // ten seconds of show
  for (long n = 1; n <= retraces; ++n) {
    headless_sound_run_until(headless_retrace_moment(n));
    // Samples before retrace n's moment: ceil(n x 359200 x rate / 25175000).
    ASSERT_EQ(samples_heard, (n * 359200 * headless_sound_rate + 25175000 - 1) / 25175000)
        << "retrace " << n;
  }
  timer_tick_detach();
  ASSERT_EQ(samples_before_tick.size(), 182u);  // 10.002 s at 18.2065 ticks a second
  for (size_t i = 0; i < samples_before_tick.size(); ++i)
    EXPECT_EQ(samples_before_tick[i],
              timer_tick_first_sample(static_cast<int64_t>(i + 1), headless_sound_rate));
}
}  // namespace
