// Writes a few small playable modules, the fuzzer's starting points, into the
// folder given: each exercises the order list, breaks, notes, effects and
// instrument changes in a different way. Prints the longest input worth
// fuzzing, for the fuzzer's -max_len.
#include <cstdio>
#include <iterator>
#include <string>

#include "assets/music_module.h"
#include "music/hsc_module.h"
#include "tests/hsc_module_builder.h"

namespace {

// Puts one event in each of the 64 rows: notes 1 to 64, effect bytes twice through 0x10 to 0x2F,
// channels wrapping after 8.
test_module one_pattern() {
  test_module m{1};
  for (int row = 0; row < static_cast<int>(hsc_pattern_rows); ++row)
    m.event(0, row, row % 9, static_cast<uint8_t>(1 + row), static_cast<uint8_t>(0x10 + row % 32));
  // Row 3's own event is on channel 3, so this replaces nothing; it keys off the note channel 1
  // got in row 1.
  m.event(0, 3, 1, hsc_key_off_note, 0xF0);
  return m;
}

test_module jumps_and_breaks() {
  test_module m{2};
  // 0x83 holds 3 in its low seven bits; 0x80 + 60 holds 60, past the last position, 50.
  m.order({0, 1, 0x83, 1, 0, 0x80 + 60});
  for (int k = 0; k < static_cast<int>(hsc_instrument_count); ++k) {
    m.instrument_field(k, hsc_record_carrier_level, static_cast<uint8_t>(k * 2))
        .instrument_field(k, hsc_record_feedback_connection, static_cast<uint8_t>(k & 1))
        .instrument_field(k, hsc_record_fine_tune, static_cast<uint8_t>(k << 4));
  }
  // After an instrument note the second byte is an instrument number, not an effect. The 0x61
  // further down plays no note, so only its effect byte counts.
  m.event(0, 0, 0, hsc_instrument_note, 12)
      .event(0, 1, 2, 40, 0xC7)
      .event(0, 2, 3, 0, 0x01)
      .event(0, 2, 5, 0, 0x01)
      .event(0, 2, 8, 0, 0xF3)
      .event(1, 5, 4, hsc_last_note, 0xB2)
      .event(1, 6, 4, 0x61, 0x2F)
      .event(1, 7, 0, 0, 0x01);
  return m;
}

bool write(const std::string& path, const uint8_t* bytes, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes, 1, size, file) == size;
  // fclose writes out what is still buffered and can fail too; it comes first so that a short
  // write still closes the file.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  test_module seeds[] = {one_pattern(), jumps_and_breaks()};
  bool ok = write(folder + "/song", music_module, music_module_size);
  for (size_t i = 0; i < std::size(seeds); ++i) {
    if (hsc_module_fault(seeds[i].data(), seeds[i].size()) != nullptr) {
      std::fprintf(stderr, "seed %zu is not playable: %s\n", i,
                   hsc_module_fault(seeds[i].data(), seeds[i].size()));
      return 1;
    }
    ok = write(folder + "/seed" + std::to_string(i), seeds[i].data(), seeds[i].size()) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return 1;
  }
  // The longest input worth trying: the song, the largest seed, and room to grow past it.
  std::printf("%zu\n", music_module_size + hsc_pattern_size);
  return 0;
}
