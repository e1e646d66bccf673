// The trace's CRC where zlib is not linked (the web page): the same CRC from
// eight tables, eight bytes a step ("slicing by 8").
#include <array>

#include "platform/headless/headless_recording.h"

namespace {
using crc_tables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0] is the CRC of one byte; tables[k] of that byte followed by k zeros.
constexpr crc_tables make_tables() {
  crc_tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
  return tables;
}
constexpr crc_tables tables = make_tables();

uint32_t little_endian(const uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}
}  // namespace

uint32_t recording_crc32(const uint8_t* bytes, std::size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (; size >= 8; bytes += 8, size -= 8) {
    uint32_t low = c ^ little_endian(bytes);
    uint32_t high = little_endian(bytes + 4);
    c = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
        tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
        tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
  }
  for (; size > 0; ++bytes, --size) c = tables[0][(c ^ *bytes) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
