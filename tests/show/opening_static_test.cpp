// Each case runs in a child process started afresh, since the noise
// generator's state belongs to the whole run and is never reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/screen.h"
#include "intro/opening_static.h"
#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "tests/child_checks.h"

namespace {
[[noreturn]] void passed() {
  std::fprintf(stderr, "checked\n");
  std::fflush(stderr);
  std::_Exit(0);
}

// The generator as the rule states it, to tell which frame is on the screen.
struct noise_model {
  uint32_t state = 1;
  uint16_t next() {
    state = state * 22695477u + 1u;
    return static_cast<uint16_t>(state >> 16 & 0x7FFF);
  }
  std::vector<uint8_t> frame() {
    std::vector<uint8_t> pixels(frame_buffer_size);
    for (int i = 0; i < frame_buffer_size; i += 15) {
      uint16_t bits = next();
      for (int b = 0; b < 15 && i + b < frame_buffer_size; ++b) pixels[i + b] = bits >> b & 1;
    }
    return pixels;
  }
};

class OpeningStaticDeathTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void check_first_values() {
  const uint16_t first[] = {346, 130, 10982, 1090, 11656, 7117};
  for (uint16_t value : first) require(noise_random() == value, "the first six values");
  passed();
}

void check_first_frames() {
  fill_noise_frame();
  const uint8_t first[30] = {0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0,
                             0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  require(std::memcmp(frame_buffer, first, 30) == 0, "the first 30 pixels");
  noise_model model;
  require(std::memcmp(frame_buffer, model.frame().data(), frame_buffer_size) == 0, "frame 1");
  fill_noise_frame();
  require(std::memcmp(frame_buffer, model.frame().data(), frame_buffer_size) == 0,
          "frame 2 starts with the 4268th value");
  passed();
}

TEST_F(OpeningStaticDeathTest, TheRunsFirstNoiseValues) {
  EXPECT_EXIT(check_first_values(), testing::ExitedWithCode(0), "checked");
}

TEST_F(OpeningStaticDeathTest, AFrameTakesFifteenBitsPerValueLowestFirst) {
  EXPECT_EXIT(check_first_frames(), testing::ExitedWithCode(0), "checked");
}

// A run of the static with keys arriving after the given retraces.
struct static_case {
  const char* name;
  std::vector<long> keys;
  long waits;     // retrace waits in all
  int frames;     // noise frames drawn
  bool key_left;  // a second key still waits for the driver
};

void run_static_case(const static_case& c) {
  std::memset(frame_buffer, 7, sizeof frame_buffer);  // no frame drawn keeps this
  for (long key : c.keys) headless_schedule_key(key);

  // At every wait the display shows what the last upload before it held: the
  // light colour one level lower per wait, from white, down to black.
  static long waits = 0;
  static bool levels_right = true;
  static std::vector<uint8_t> at_first_wait;
  headless_on_retrace([](long, const uint8_t* memory, const uint8_t* colours) {
    ++waits;
    long expected = waits < 64 ? 64 - waits : 0;
    if (colours[3] != expected || colours[4] != expected || colours[5] != expected)
      levels_right = false;
    if (waits == 1) at_first_wait.assign(memory, memory + frame_buffer_size);
  });

  opening_static();

  require(waits == c.waits, "the number of retrace waits");
  require(levels_right, "entry 1 one level lower at each wait");
  for (int i = 0; i < 768; ++i)
    require(palette[i] == 0 && headless_colour_table()[i] == 0, "all black");

  noise_model model;
  std::vector<uint8_t> untouched(frame_buffer_size, 7), fiftieth = untouched, last = untouched;
  for (int f = 1; f <= c.frames; ++f) {
    last = model.frame();
    if (f == 50) fiftieth = last;
  }
  if (c.frames < 50) fiftieth = last;
  require(noise_random() == model.next(), "the number of noise frames drawn");
  require(std::memcmp(frame_buffer, last.data(), frame_buffer_size) == 0, "the last frame stays");
  require(at_first_wait == fiftieth, "the first wait comes after 50 unpaced frames");
  require(bios_key_waiting() == c.key_left, "keys left waiting");
  passed();
}

TEST_F(OpeningStaticDeathTest, RunsAndKeys) {
  const static_case cases[] = {
      {"no key", {}, static_retraces, 113, false},
      {"a key waiting at the start", {0}, static_tail_retraces, 0, false},
      {"a key during the fade, at level 53", {10}, 10 + static_tail_retraces, 60, false},
      {"a key during the tail", {100}, static_retraces, 113, false},
      {"two keys at the start", {0, 0}, static_tail_retraces, 0, true},
  };
  for (const static_case& c : cases)
    EXPECT_EXIT(run_static_case(c), testing::ExitedWithCode(0), "checked") << c.name;
}
}  // namespace
