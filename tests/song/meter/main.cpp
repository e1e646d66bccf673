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

#include "platform/opl2_registers.h"
#include "platform/opl_emulator.h"

namespace {
constexpr int rate = 48000;
constexpr double tick_seconds = 65536.0 / 1193182.0;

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

// Plays the log from first_tick to last_tick, with every channel but `solo`
// kept keyed off (solo < 0: the mix), handing each sample from first_tick on
// to `heard` with its number counted from there.
template <typename Sink>
void play_log(const std::vector<chip_write>& writes, int solo, long first_tick, long last_tick,
              Sink heard) {
  opl_emulator* chip = opl_emulator_create(rate);
  long sample = 0;
  const long first_sample = long(std::floor(std::max(0L, first_tick - 1) * tick_seconds * rate));
  std::vector<int16_t> block;
  auto render_to = [&](long until) {
    if (until <= sample) return;
    block.resize(size_t(until - sample));
    opl_emulator_render(chip, block.data(), int(block.size()));
    for (int16_t s : block) {
      if (sample >= first_sample) heard(sample - first_sample, s);
      ++sample;
    }
  };
  for (const chip_write& w : writes) {
    if (w.tick > last_tick) break;
    render_to(long(std::floor(std::max(0L, w.tick - 1) * tick_seconds * rate)));
    uint8_t value = w.value;
    int channel = w.reg - opl2_reg_key_block_frequency;
    if (solo >= 0 && channel >= 0 && channel < opl2_channels && channel != solo)
      value &= uint8_t(~opl2_mask(opl2_key_on));
    opl_emulator_write(chip, w.reg, value);
  }
  render_to(long(std::floor(last_tick * tick_seconds * rate)));
  opl_emulator_destroy(chip);
}

// The mean square of every stretch of `stretch` seconds; solo < 0 for the mix.
std::vector<double> levels(const std::vector<chip_write>& writes, int solo, double stretch,
                           long first_tick, long last_tick) {
  std::vector<double> sums;
  std::vector<long> counts;
  play_log(writes, solo, first_tick, last_tick, [&](long n, int16_t s) {
    size_t at = size_t(double(n) / rate / stretch);
    if (at >= sums.size()) sums.resize(at + 1), counts.resize(at + 1);
    sums[at] += double(s) * s;
    ++counts[at];
  });
  for (size_t i = 0; i < sums.size(); ++i) sums[i] = counts[i] ? sums[i] / counts[i] : 0;
  return sums;
}

void put_le(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char(value >> (8 * i)));
}

// The render as a 16-bit mono WAV file, for a spectrogram or a closer look.
bool write_wav(const char* path, const std::vector<chip_write>& writes, int solo, long first_tick,
               long last_tick) {
  std::vector<int16_t> samples;
  play_log(writes, solo, first_tick, last_tick, [&](long, int16_t s) { samples.push_back(s); });
  std::ofstream out(path, std::ios::binary);
  uint32_t data = uint32_t(2 * samples.size());
  out.write("RIFF", 4);
  put_le(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  for (uint32_t field : {16u, 1u | 1u << 16, uint32_t(rate), uint32_t(2 * rate), 2u | 16u << 16})
    put_le(out, field, 4);
  out.write("data", 4);
  put_le(out, data, 4);
  for (int16_t s : samples) put_le(out, uint16_t(s), 2);
  return bool(out);
}

double decibels(double mean_square) {
  return mean_square > 0 ? 10 * std::log10(mean_square / (32768.0 * 32768.0)) : -99.9;
}
}  // namespace

int usage() {
  std::fprintf(
      stderr,
      "usage: song-meter CHIP_LOG [SECONDS [LAST_TICK [FIRST_TICK]]]\n"
      "       song-meter --wav OUT.wav [--solo CHANNEL] CHIP_LOG LAST_TICK [FIRST_TICK]\n");
  return 2;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string wav_path;
  int solo = -1;
  for (size_t i = 0; i + 1 < args.size();) {
    if (args[i] == "--wav" || args[i] == "--solo") {
      (args[i] == "--wav" ? wav_path : args[i + 1]) = args[i + 1];
      if (args[i] == "--solo") solo = std::atoi(args[i + 1].c_str());
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    } else {
      ++i;
    }
  }
  if (args.empty() || args.size() > 4 || solo >= opl2_channels) return usage();
  std::vector<chip_write> writes;
  if (!read_log(args[0].c_str(), writes)) {
    std::fprintf(stderr, "song-meter: cannot read a chip log from %s\n", args[0].c_str());
    return 2;
  }
  if (!wav_path.empty()) {
    if (args.size() < 2 || args.size() > 3) return usage();
    long last_tick = std::atol(args[1].c_str());
    long first_tick = args.size() > 2 ? std::atol(args[2].c_str()) : 1;
    if (first_tick <= 0 || last_tick <= first_tick) return usage();
    if (write_wav(wav_path.c_str(), writes, solo, first_tick, last_tick)) return 0;
    std::fprintf(stderr, "song-meter: cannot write %s\n", wav_path.c_str());
    return 1;
  }
  double stretch = args.size() > 1 ? std::atof(args[1].c_str()) : 10.0;
  long last_tick = args.size() > 2 ? std::atol(args[2].c_str()) : writes.back().tick;
  long first_tick = args.size() > 3 ? std::atol(args[3].c_str()) : 1;
  if (stretch <= 0 || first_tick <= 0 || last_tick <= first_tick) {
    std::fprintf(
        stderr,
        "song-meter: SECONDS and FIRST_TICK must be above 0, and LAST_TICK above FIRST_TICK\n");
    return 2;
  }
  std::vector<std::vector<double>> table;
  for (int channel = -1; channel < opl2_channels; ++channel)
    table.push_back(levels(writes, channel, stretch, first_tick, last_tick));
  std::printf("from s    mix");
  for (int c = 0; c < opl2_channels; ++c) std::printf("    ch%d", c);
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
