#include "platform/chip_output.h"

#include <algorithm>
#include <vector>

#include "platform/opl_emulator.h"

// The chip, and the ramp under way with the writes it holds back.
struct chip_output {
  opl_emulator* chip = nullptr;
  int ramp_length = 0;  // samples
  // Samples of the ramp played: -1 with no ramp under way, ramp_length once
  // it has ended and the output waits silent for the next render.
  int ramp_done = -1;
  // The chip takes a few samples to fall silent once the held writes reach
  // it, still sounding as before: the output stays silent that long more.
  int settle_length = 0;
  int settle_left = 0;
  struct held_write {
    uint8_t reg, value;
  };
  std::vector<held_write> held;
};

namespace {
// The gain at step i of n, as a fraction of n^3: 1 - 3t^2 + 2t^3 for t = i/n,
// which leaves the sound and reaches silence without a corner. Whole numbers,
// so that every machine's ramp gives the same samples to the last bit.
int64_t ramp_gain(int64_t i, int64_t n) { return n * n * n - 3 * n * i * i + 2 * i * i * i; }

void release_held_writes(chip_output* output) {
  for (const auto& w : output->held) opl_emulator_write(output->chip, w.reg, w.value);
  output->held.clear();
  output->ramp_done = -1;
  output->settle_left = output->settle_length;
}

void render_settling(chip_output* output, int16_t* samples, int count) {
  opl_emulator_render(output->chip, samples, count);
  int n = std::min(count, output->settle_left);
  std::fill(samples, samples + n, int16_t{0});
  output->settle_left -= n;
}

void render_ramp(chip_output* output, int16_t* samples, int count) {
  const int64_t length = output->ramp_length, whole = length * length * length;
  opl_emulator_render(output->chip, samples, count);
  for (int i = 0; i < count; ++i) {
    int64_t step = output->ramp_done + i;
    samples[i] = step < length ? static_cast<int16_t>(samples[i] * ramp_gain(step, length) / whole)
                               : int16_t{0};
  }
  output->ramp_done = static_cast<int>(std::min<int64_t>(length, output->ramp_done + count));
}
}  // namespace

chip_output* chip_output_create(int rate) {
  auto* output = new chip_output;
  output->chip = opl_emulator_create(rate);
  output->ramp_length = std::max(1, rate * chip_output_ramp_milliseconds / 1000);
  output->settle_length = std::max(1, rate / 1000);
  return output;
}

void chip_output_destroy(chip_output* output) {
  if (!output) return;
  opl_emulator_destroy(output->chip);
  delete output;
}

void chip_output_write(chip_output* output, uint8_t reg, uint8_t value) {
  if (output->ramp_done >= 0)
    output->held.push_back({reg, value});
  else
    opl_emulator_write(output->chip, reg, value);
}

void chip_output_ramp_down(chip_output* output) {
  if (output->ramp_done < 0) output->ramp_done = 0;
}

int chip_output_ramp_left(const chip_output* output) {
  return output->ramp_done < 0 ? 0 : output->ramp_length - output->ramp_done;
}

void chip_output_render(chip_output* output, int16_t* samples, int count) {
  if (count <= 0) return;
  if (output->ramp_done == output->ramp_length) release_held_writes(output);
  if (output->ramp_done >= 0)
    render_ramp(output, samples, count);
  else if (output->settle_left > 0)
    render_settling(output, samples, count);
  else
    opl_emulator_render(output->chip, samples, count);
}
