// The cost of the music: one pass of the song through the player and the
// emulated chip, the player's share of it with the chip left out, and the
// chip's rendering alone. Each is reported as a multiple of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/music_module.h"
#include "bench/music/bench_machine.h"
#include "music/hsc_module.h"
#include "music/player_commands.h"
#include "platform/opl2_registers.h"

namespace {
constexpr int rate = 48000;
constexpr long song_pass_ticks = 3954;
constexpr double song_pass_seconds = song_pass_ticks / timer_tick_hz;

bool song_is_playable(benchmark::State& state) {
  if (const char* fault = hsc_module_fault(music_module, music_module_size)) {
    state.SkipWithError(fault);
    return false;
  }
  return true;
}

void report_real_time_multiple(benchmark::State& state, double sound_seconds) {
  state.counters["x_real_time"] =
      benchmark::Counter(sound_seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Renders the chip up to each tick's first sample, then runs the tick, as the
// machines do.
void play_song_pass(std::vector<int16_t>& samples) {
  player_start(music_module, 0, 0);
  int64_t rendered = 0;
  for (long k = 1; k <= song_pass_ticks; ++k) {
    if (bench_chip) {
      int64_t next = timer_tick_first_sample(k, rate);
      opl_emulator_render(bench_chip, samples.data(), static_cast<int>(next - rendered));
      rendered = next;
    }
    bench_tick_handler()();
  }
  player_stop();
}

void SongPassThroughPlayerAndChip(benchmark::State& state) {
  if (!song_is_playable(state)) return;
  std::vector<int16_t> samples(timer_tick_first_sample(1, rate) + 1);
  bench_chip = opl_emulator_create(rate);
  for (auto _ : state) {
    play_song_pass(samples);
    benchmark::DoNotOptimize(samples.data());
  }
  opl_emulator_destroy(bench_chip);
  bench_chip = nullptr;
  report_real_time_multiple(state, song_pass_seconds);
}
BENCHMARK(SongPassThroughPlayerAndChip)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void SongPassPlayerWithNullChip(benchmark::State& state) {
  if (!song_is_playable(state)) return;
  std::vector<int16_t> samples;
  for (auto _ : state) play_song_pass(samples);
  report_real_time_multiple(state, song_pass_seconds);
}
BENCHMARK(SongPassPlayerWithNullChip)->Unit(benchmark::kMicrosecond);

// Nine channels keyed on with a plain two-operator voice: the emulator does
// the same work per sample whatever it plays, so this stands for the song.
void key_on_every_channel(opl_emulator* chip) {
  for (int channel = 0; channel < opl2_channels; ++channel) {
    for (int op : {opl2_modulator_offset(channel), opl2_carrier_offset(channel)}) {
      opl_emulator_write(chip, opl2_register(opl2_reg_character, op), 0x21);
      opl_emulator_write(chip, opl2_register(opl2_reg_level, op), 0x10);
      opl_emulator_write(chip, opl2_register(opl2_reg_attack_decay, op), 0xF2);
      opl_emulator_write(chip, opl2_register(opl2_reg_sustain_release, op), 0x27);
    }
    opl_emulator_write(chip, opl2_register(opl2_reg_frequency_low, channel), 0x6B);
    opl_emulator_write(chip, opl2_register(opl2_reg_key_block_frequency, channel),
                       uint8_t(0x31 + 4 * (channel % 3)));
  }
}

void ChipRenderingAlone(benchmark::State& state) {
  opl_emulator* chip = opl_emulator_create(rate);
  key_on_every_channel(chip);
  std::vector<int16_t> second(rate);
  for (auto _ : state) {
    opl_emulator_render(chip, second.data(), rate);
    benchmark::DoNotOptimize(second.data());
  }
  opl_emulator_destroy(chip);
  report_real_time_multiple(state, 1.0);
}
BENCHMARK(ChipRenderingAlone)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
