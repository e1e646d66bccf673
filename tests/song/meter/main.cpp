// Plays a chip log (as hsc-render --opl-log writes it) through the emulated
// chip, once for the whole mix and once for each channel alone, and prints the
// RMS level of every stretch of ten seconds in dB below full scale, from the
// start or from a given tick (the first of a second pass, say) to a last one. A channel
// is heard alone by keeping the others keyed off: every other write still
// reaches the chip, so the solo sounds as it does in the mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/opl_emulator.h"

namespace {
constexpr int rate = 48000;
constexpr double tick_seconds = 65536.0 / 1193182.0;
constexpr int channels = 9;

struct chip_write {
  long tick;
  uint8_t reg, value;
};

bool read_log(const char* path, std::vector<chip_write>& writes) {
  std::ifstream file(path);
  if (!file) return false;
  long tick;
  unsigned reg, value;
  std::string line;
  while (std::getline(file, line))
    if (std::sscanf(line.c_str(), "%ld %x %x", &tick, &reg, &value) == 3)
      writes.push_back({tick, uint8_t(reg), uint8_t(value)});
  return !writes.empty();
}

// The mean square of every stretch of `stretch` seconds; solo < 0 for the mix.
std::vector<double> levels(const std::vector<chip_write>& writes, int solo, double stretch,
                           long first_tick, long last_tick) {
  opl_emulator* chip = opl_emulator_create(rate);
  std::vector<double> sums;
  std::vector<long> counts;
  long sample = 0;
  const long first_sample = long(std::floor(std::max(0L, first_tick - 1) * tick_seconds * rate));
  std::vector<int16_t> block;
  auto render_to = [&](long until) {
    if (until <= sample) return;
    block.resize(size_t(until - sample));
    opl_emulator_render(chip, block.data(), int(block.size()));
    for (int16_t s : block) {
      if (sample < first_sample) {
        ++sample;
        continue;
      }
      size_t at = size_t(double(sample - first_sample) / rate / stretch);
      if (at >= sums.size()) sums.resize(at + 1), counts.resize(at + 1);
      sums[at] += double(s) * s;
      ++counts[at];
      ++sample;
    }
  };
  for (const chip_write& w : writes) {
    if (w.tick > last_tick) break;
    render_to(long(std::floor(std::max(0L, w.tick - 1) * tick_seconds * rate)));
    uint8_t value = w.value;
    if (solo >= 0 && w.reg >= 0xB0 && w.reg < 0xB0 + channels && w.reg - 0xB0 != solo)
      value &= uint8_t(~0x20);
    opl_emulator_write(chip, w.reg, value);
  }
  render_to(long(std::floor(last_tick * tick_seconds * rate)));
  opl_emulator_destroy(chip);
  for (size_t i = 0; i < sums.size(); ++i) sums[i] = counts[i] ? sums[i] / counts[i] : 0;
  return sums;
}

double decibels(double mean_square) {
  return mean_square > 0 ? 10 * std::log10(mean_square / (32768.0 * 32768.0)) : -99.9;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr, "usage: song-meter CHIP_LOG [SECONDS [LAST_TICK [FIRST_TICK]]]\n");
    return 2;
  }
  std::vector<chip_write> writes;
  if (!read_log(argv[1], writes)) {
    std::fprintf(stderr, "song-meter: cannot read a chip log from %s\n", argv[1]);
    return 2;
  }
  double stretch = argc > 2 ? std::atof(argv[2]) : 10.0;
  long last_tick = argc > 3 ? std::atol(argv[3]) : writes.back().tick;
  long first_tick = argc > 4 ? std::atol(argv[4]) : 1;
  if (stretch <= 0 || first_tick <= 0 || last_tick <= first_tick) {
    std::fprintf(
        stderr,
        "song-meter: SECONDS and FIRST_TICK must be above 0, and LAST_TICK above FIRST_TICK\n");
    return 2;
  }
  std::vector<std::vector<double>> table;
  for (int solo = -1; solo < channels; ++solo)
    table.push_back(levels(writes, solo, stretch, first_tick, last_tick));
  std::printf("from s    mix");
  for (int c = 0; c < channels; ++c) std::printf("    ch%d", c);
  std::printf("\n");
  std::vector<double> whole(table.size());
  for (size_t row = 0; row < table[0].size(); ++row) {
    std::printf("%6.0f", row * stretch);
    for (size_t col = 0; col < table.size(); ++col) {
      double v = row < table[col].size() ? table[col][row] : 0;
      whole[col] += v / table[0].size();
      std::printf(" %6.1f", decibels(v));
    }
    std::printf("\n");
  }
  std::printf(" whole");
  for (double v : whole) std::printf(" %6.1f", decibels(v));
  std::printf("\n");
  return 0;
}
