// Writes a few small playable modules, the fuzzer's starting points, into the
// folder given: each exercises the order list, breaks, notes, effects and
// instrument changes in a different way.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "assets/music_module.h"
#include "music/hsc_module.h"

namespace {

using module = std::vector<uint8_t>;

module blank(int patterns) {
  module m(hsc_header_size + hsc_pattern_size * patterns, 0);
  for (size_t i = 0; i < hsc_order_length; ++i) m[hsc_order_offset + i] = 0xFF;
  return m;
}

void event(module& m, int pattern, int row, int channel, uint8_t note, uint8_t effect) {
  size_t at = hsc_header_size + hsc_pattern_size * pattern + hsc_row_size * row + hsc_event_size * channel;
  m[at] = note;
  m[at + 1] = effect;
}

module one_pattern() {
  module m = blank(1);
  m[hsc_order_offset] = 0;
  for (int row = 0; row < 64; ++row) event(m, 0, row, row % 9, uint8_t(1 + row), uint8_t(0x10 + row % 32));
  event(m, 0, 3, 1, 0x7F, 0xF0);
  return m;
}

module jumps_and_breaks() {
  module m = blank(2);
  uint8_t order[] = {0, 1, 0x83, 1, 0, 0x80 + 60};
  for (size_t i = 0; i < sizeof order; ++i) m[hsc_order_offset + i] = order[i];
  for (int k = 0; k < 128; ++k) {
    m[12 * k + 2] = uint8_t(k * 2);
    m[12 * k + 8] = uint8_t(k & 1);
    m[12 * k + 11] = uint8_t(k << 4);
  }
  event(m, 0, 0, 0, 0x80, 12);
  event(m, 0, 1, 2, 40, 0xC7);
  event(m, 0, 2, 3, 0, 0x01);
  event(m, 0, 2, 5, 0, 0x01);
  event(m, 0, 2, 8, 0, 0xF3);
  event(m, 1, 5, 4, 96, 0xB2);
  event(m, 1, 6, 4, 0x61, 0x2F);
  event(m, 1, 7, 0, 0, 0x01);
  return m;
}

bool write(const std::string& path, const uint8_t* bytes, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  module seeds[] = {one_pattern(), jumps_and_breaks()};
  bool ok = write(folder + "/song", music_module, music_module_size);
  for (size_t i = 0; i < std::size(seeds); ++i) {
    if (hsc_module_fault(seeds[i].data(), seeds[i].size()) != nullptr) {
      std::fprintf(stderr, "seed %zu is not playable: %s\n", i, hsc_module_fault(seeds[i].data(), seeds[i].size()));
      return 1;
    }
    ok = write(folder + "/seed" + std::to_string(i), seeds[i].data(), seeds[i].size()) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
