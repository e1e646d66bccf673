// Judges the sound file that SDL's disk audio driver wrote for one run of the
// desktop program (16-bit mono at 48000 Hz, raw): the show is heard before the
// key and after it, and with --fade (for a song of steady loudness), the
// closing's fade has lowered it in the last 0.3 s before the program ended;
// and the stop took the sound down to silence over a few milliseconds, not
// at once, which would click.
// Usage: disk_audio_levels FILE KEY_SECONDS [--fade]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {
constexpr long rate = 48000;
constexpr int audible = 100;        // the stop leaves the chip at most this loud
constexpr int next_to_silence = 8;  // the last steps of the ramp's tail

int peak(const std::vector<int16_t>& s, long from, long to) {
  int most = 0;
  for (long i = std::max(0L, from); i < to; ++i) most = std::max(most, std::abs(int(s[i])));
  return most;
}

double rms(const std::vector<int16_t>& s, long from, long to) {
  double sum = 0;
  for (long i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

int fail(const char* why, double a = 0, double b = 0) {
  std::fprintf(stderr, "disk audio: ");
  std::fprintf(stderr, why, a, b);
  std::fprintf(stderr, "\n");
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  bool check_fade = argc == 4 && std::string_view(argv[3]) == "--fade";
  if (argc != 3 && !check_fade) return fail("usage: disk_audio_levels FILE KEY_SECONDS [--fade]");
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) return fail("no sound file was written");
  std::vector<int16_t> samples;
  int16_t block[4096];
  for (size_t n; (n = std::fread(block, 2, 4096, file)) > 0;)
    samples.insert(samples.end(), block, block + n);
  std::fclose(file);
  const long key = std::lround(std::atof(argv[2]) * rate);

  long last_audible = -1;
  for (long i = 0; i < long(samples.size()); ++i)
    if (std::abs(samples[i]) > audible) last_audible = i;
  // The sound runs on the device's clock, which may fall a little behind the
  // wall clock that timed the key on a busy machine: allow a second for that.
  if (last_audible < key - rate)
    return fail("the sound ended before the key (%.2f s of it)", last_audible / double(rate));

  // A second and a half of the show ending a second before the key, and the
  // last 0.3 s that sounded: the sound ends when the program closes its device.
  double show = rms(samples, key - 5 * rate / 2, key - rate);
  double fade_end = rms(samples, last_audible - 3 * rate / 10, last_audible);
  std::printf("show RMS %.0f, last 0.3 s RMS %.0f, sound until %.2f s\n", show, fade_end,
              last_audible / double(rate));
  if (show < 300) return fail("the show is silent before the key (RMS %.0f)", show);
  if (check_fade && fade_end > 0.7 * show)
    return fail("the fade did not lower the sound (RMS %.0f, then %.0f)", show, fade_end);

  // Cut off at once, the sound is as loud in its last millisecond as just
  // before; ramped down over a few milliseconds, it has faded to a tenth by
  // then. The end is taken where the sound falls silent, not where it falls
  // below `audible`: a quiet moment of the song crosses that early in the
  // ramp, where the sound has not yet faded so far.
  long end = -1;
  for (long i = 0; i < long(samples.size()); ++i)
    if (std::abs(samples[i]) > next_to_silence) end = i;
  int before_the_stop = peak(samples, end - rate / 100, end - rate / 200);
  int last_moment = peak(samples, end - rate / 1000, end + 1);
  if (last_moment * 4 > before_the_stop)
    return fail("the sound stops at once, a click (peak %.0f, then %.0f in its last 1 ms)",
                before_the_stop, last_moment);
  return 0;
}
