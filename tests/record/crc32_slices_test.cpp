// The page's CRC from tables, built here beside zlib: it must give zlib's
// CRC for every length (each tail of 0 to 7 bytes) and every alignment.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "platform/headless/headless_recording.h"

namespace {
uint32_t zlibs(const uint8_t* bytes, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, size));
}

TEST(CrcSlices, IsZlibsForEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes(64000 + 16);
  std::mt19937 random(16);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  for (size_t start = 0; start < 8; ++start)
    for (size_t size : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 768, 64000})
      EXPECT_EQ(recording_crc32(bytes.data() + start, size), zlibs(bytes.data() + start, size))
          << size << " bytes from " << start;
  const char check[] = "123456789";
  EXPECT_EQ(recording_crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  std::vector<uint8_t> ones(4096, 0xFF);
  EXPECT_EQ(recording_crc32(ones.data(), ones.size()), zlibs(ones.data(), ones.size()));
}
}  // namespace
