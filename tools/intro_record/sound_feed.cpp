#include "tools/intro_record/sound_feed.h"

#include <algorithm>

#include "platform/headless/headless.h"

void sound_feed::receive(const int16_t* samples, long count) {
  held_.insert(held_.end(), samples, samples + count);
  received_ += count;
}

// Sends samples sent_ .. end - 1: those held where they have arrived, silence
// where they have not.
void sound_feed::send_until(long long end, std::vector<int16_t>& out) {
  if (end <= sent_) return;
  // Held samples from before sent_ came too late: their stretch went out silent.
  long long first_held = received_ - static_cast<long long>(held_.size());
  auto stale = static_cast<size_t>(std::clamp<long long>(sent_ - first_held, 0, held_.size()));
  held_.erase(held_.begin(), held_.begin() + stale);
  // What is held now starts at sent_.
  auto taken = static_cast<size_t>(std::min<long long>(end - sent_, held_.size()));
  out.insert(out.end(), held_.begin(), held_.begin() + taken);
  held_.erase(held_.begin(), held_.begin() + taken);
  out.insert(out.end(), static_cast<size_t>(end - sent_) - taken, int16_t{0});
  sent_ = end;
}

void sound_feed::release(long long video_end, std::vector<int16_t>& out) {
  out.clear();
  send_until(std::max(std::min(received_, video_end), video_end - lag_), out);
}

void sound_feed::finish(long long total, std::vector<int16_t>& out) {
  out.clear();
  send_until(total, out);
  held_.clear();
}

long long sound_samples_before_frame(long long frames, long long rate) {
  // frames * period * rate, rounded to the nearest sample.
  long long numerator = frames * headless_retrace_numerator * rate;
  return (2 * numerator + headless_retrace_denominator) / (2 * headless_retrace_denominator);
}
