// What one timer tick of the song costs: time, and register writes sent to the chip.
#include <benchmark/benchmark.h>

#include "assets/music_module.h"
#include "music/hsc_engine.h"

namespace {

long chip_writes = 0;
void count_write(uint8_t, uint8_t) { ++chip_writes; }

void BM_song_tick(benchmark::State& state) {
  hsc_playback playback;
  hsc_start(playback, music_module, count_write);
  chip_writes = 0;
  for (auto _ : state) {
    hsc_tick(playback);
    benchmark::ClobberMemory();
  }
  state.counters["writes_per_tick"] =
      benchmark::Counter(double(chip_writes) / double(state.iterations()));
  state.counters["playback_state_bytes"] = double(sizeof playback);
}

}  // namespace

BENCHMARK(BM_song_tick);
BENCHMARK_MAIN();
