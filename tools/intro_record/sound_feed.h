#pragma once
// Keeps the video's sound track in step with its frames. Samples are placed by
// their number alone (sample i sounds i / rate s after the start), so the
// track stays sample-exact whatever the sound side hands over, and when.
//
// ffmpeg takes its two inputs side by side, and a pipe that runs far ahead of
// the other or falls far behind it stalls both. So samples are sent no
// further than the frames sent reach, and where none have arrived by `lag`
// behind them, that stretch is sent as silence (a silent show still gets its
// track). Samples that arrive for a stretch already sent are dropped.
#include <cstdint>
#include <deque>
#include <vector>

class sound_feed {
 public:
  explicit sound_feed(long long lag) : lag_(lag) {}

  // Samples from the sound side, in order, continuing the ones before.
  void receive(const int16_t* samples, long count);

  // The frames sent so far reach up to sample `video_end`: out gets what to
  // send now (possibly nothing).
  void release(long long video_end, std::vector<int16_t>& out);

  // The track ends at sample `total`: out gets the rest, padded with silence
  // or cut to exactly that length.
  void finish(long long total, std::vector<int16_t>& out);

  long long sent() const { return sent_; }

 private:
  void send_until(long long end, std::vector<int16_t>& out);

  long long lag_;
  long long sent_ = 0;        // samples 0 .. sent_ - 1 are out
  long long received_ = 0;    // samples 0 .. received_ - 1 have arrived
  std::deque<int16_t> held_;  // the last ones received, not sent yet
};

// Sample number at which video frame `frames` starts (frames from 0), at the
// retrace period of 359200 / 25175000 s and rate samples per second.
long long sound_samples_before_frame(long long frames, long long rate);
