// The output stage every machine plays its chip through: the ramp that takes
// a stop's click off plays the sound on as it went, fading, and lets the
// stop's writes reach the chip only after it.
#include "platform/chip_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/opl2_registers.h"

namespace {
constexpr int rate = 48000;
constexpr int ramp = rate * chip_output_ramp_milliseconds / 1000;

constexpr uint8_t modulator = opl2_modulator_offset(0), carrier = opl2_carrier_offset(0);

// A loud held sine near 440 Hz on channel 0.
void strike_a_note(chip_output* output) {
  const uint8_t setup[][2] = {
      {opl2_reg_character + modulator, 0x21},       {opl2_reg_character + carrier, 0x21},
      {opl2_reg_level + modulator, 0x3F},           {opl2_reg_level + carrier, 0x00},
      {opl2_reg_attack_decay + modulator, 0xF0},    {opl2_reg_attack_decay + carrier, 0xF0},
      {opl2_reg_sustain_release + modulator, 0x0F}, {opl2_reg_sustain_release + carrier, 0x0F},
      {opl2_reg_feedback_algorithm, 0x00},          {opl2_reg_frequency_low, 0x41},
      {opl2_reg_key_block_frequency, 0x32}};
  for (const auto& w : setup) chip_output_write(output, w[0], w[1]);
}

// The player's stop, on channel 0: key off and the softest level.
void silence(chip_output* output) {
  chip_output_write(output, opl2_reg_key_block_frequency, 0x12);
  chip_output_write(output, opl2_reg_level + carrier, 0x3F);
}

std::vector<int16_t> render(chip_output* output, int count) {
  std::vector<int16_t> samples(count);
  chip_output_render(output, samples.data(), count);
  return samples;
}

int loudest(const std::vector<int16_t>& samples, int from, int to) {
  int most = 0;
  for (int i = from; i < to; ++i) most = std::max(most, std::abs(int(samples[i])));
  return most;
}

struct ChipOutput : ::testing::Test {
  chip_output* output = chip_output_create(rate);
  chip_output* unramped = chip_output_create(rate);  // the same chip, never stopped
  ChipOutput() {
    strike_a_note(output);
    strike_a_note(unramped);
    render(output, 2000);
    render(unramped, 2000);
  }
  ~ChipOutput() override {
    chip_output_destroy(output);
    chip_output_destroy(unramped);
  }
};

TEST_F(ChipOutput, TheRampPlaysTheSoundOnFadingThenTheStopsWritesSilenceIt) {
  ASSERT_GT(loudest(render(unramped, 200), 0, 200), 3000) << "the note sounds";
  render(output, 200);
  chip_output_ramp_down(output);
  silence(output);
  EXPECT_EQ(chip_output_ramp_left(output), ramp);
  std::vector<int16_t> ramped = render(output, ramp + 100);
  std::vector<int16_t> going_on = render(unramped, ramp + 100);
  EXPECT_EQ(chip_output_ramp_left(output), 0);

  // The first sample goes on from the sound, unchanged; none is louder than
  // the sound would have been; the ramp ends on silence and stays there.
  EXPECT_EQ(ramped[0], going_on[0]);
  for (int i = 0; i < ramp; ++i) ASSERT_LE(std::abs(ramped[i]), std::abs(going_on[i])) << i;
  EXPECT_GT(loudest(ramped, 0, ramp / 4), 3000) << "still loud a quarter of the way";
  EXPECT_LE(loudest(ramped, ramp - ramp / 16, ramp), 100) << "next to nothing at the end";
  EXPECT_EQ(loudest(ramped, ramp, ramp + 100), 0);

  // The stop's writes reach the chip at the next render: it is silent, also
  // in the few samples the chip takes to fall silent.
  EXPECT_LE(loudest(render(output, 2000), 0, 2000), 20);
}

TEST_F(ChipOutput, WritesAfterTheRampEndedStillWaitForTheNextRender) {
  chip_output_ramp_down(output);
  render(output, ramp + 10);  // the ramp ends in this render ...
  silence(output);            // ... before the stop has written everything
  EXPECT_LE(loudest(render(output, 2000), 0, 2000), 20) << "no sound came back in between";

  // After the stop the output plays whatever the chip is told next, at full level.
  strike_a_note(output);
  EXPECT_GT(loudest(render(output, 2000), 1000, 2000), 3000);
}
}  // namespace
