/*
 * Checks that a sound track stays exactly as long as the frames it goes with, whether the sound
 * comes early, late or not at all. The feed's tests drive a track: arrive hands in numbered
 * samples, frames_reach releases what may go out by then, and finish closes the track at an exact
 * total. All that comes out gathers in sent, so one comparison shows order, gaps and length. The
 * last test checks apart from the feed how frame numbers become sample positions.
 */
#include "tools/intro_record/sound_feed.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {
// Samples numbered from 1, so silence (0) is never mistaken for one of them.
std::vector<int16_t> numbered(long first, long count) {
  std::vector<int16_t> samples(count);
  std::iota(samples.begin(), samples.end(), static_cast<int16_t>(first + 1));
  return samples;
}

struct track {
  // The lag is 200 samples: with no sound received, a release up to 1000 sends silence only as far
  // as 800.
  sound_feed feed{200};
  std::vector<int16_t> sent;

  void arrive(long first, long count) {
    auto samples = numbered(first, count);
    feed.receive(samples.data(), static_cast<long>(samples.size()));
  }
  void frames_reach(long long end) {
    take([&](auto& out) { feed.release(end, out); });
  }
  void finish(long long total) {
    take([&](auto& out) { feed.finish(total, out); });
  }
  template <class step>
  void take(step release) {
    // A new vector for each call keeps one release's samples apart from the next, and sent is the
    // whole track so far.
    std::vector<int16_t> out;
    release(out);
    sent.insert(sent.end(), out.begin(), out.end());
  }
};

TEST(SoundFeed, SamplesArrivingWithTheFramesGoOutUnchangedAndEndExactly) {
  track t;
  for (long frame = 0; frame < 50; ++frame) {
    t.arrive(frame * 37, 37);
    t.frames_reach((frame + 1) * 35);  // the sound side runs a little ahead
  }
  // By now 1850 samples have arrived and the frames have reached 1750, so finish has to send 50
  // more and drop the last 50.
  t.finish(1800);
  EXPECT_EQ(t.sent, numbered(0, 1800));  // cut to the length of the frames
}

TEST(SoundFeed, WithoutSoundTheTrackIsSilenceOfExactlyTheFramesLength) {
  track t;
  for (long long end = 50; end <= 1000; end += 50) {
    t.frames_reach(end);
    // The cast keeps the comparison signed: at end 50 the bound is -150, which would be a huge
    // number if unsigned.
    EXPECT_GE(static_cast<long long>(t.sent.size()), end - 200) << "fell more than the lag behind";
  }
  t.finish(1234);
  EXPECT_EQ(t.sent, std::vector<int16_t>(1234, 0));
}

TEST(SoundFeed, SoundAheadOfTheFramesIsHeldBackUntilTheyReachIt) {
  track t;
  t.arrive(0, 5000);
  t.frames_reach(300);
  EXPECT_EQ(t.sent, numbered(0, 300));
  t.finish(600);
  EXPECT_EQ(t.sent, numbered(0, 600));
}

TEST(SoundFeed, LateSoundKeepsItsPlaceAndWhatCameTooLateIsDropped) {
  track t;
  t.frames_reach(1000);  // nothing yet: 0 .. 799 go out silent
  ASSERT_EQ(t.sent.size(), 800u);
  t.arrive(0, 1000);  // 0 .. 799 are too late; 800 .. 999 still fit
  t.frames_reach(1000);
  t.finish(1000);
  std::vector<int16_t> expected(800, 0);
  auto rest = numbered(800, 200);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(t.sent, expected);
}

TEST(SoundFeed, TheTrackStartsWhereFrameNumberSaysAtTheRefreshRate) {
  // 359200 / 25175000 s per frame at 48000 Hz: 684.86 samples, rounded.
  EXPECT_EQ(sound_samples_before_frame(0, 48000), 0);
  EXPECT_EQ(sound_samples_before_frame(1, 48000), 685);
  // The product is rounded, not each frame: 128 times 685 would be 87680, 17 samples too far.
  EXPECT_EQ(sound_samples_before_frame(128, 48000), 87663);
  EXPECT_EQ(sound_samples_before_frame(1007, 48000), 689664);  // a whole number
}
}  // namespace
