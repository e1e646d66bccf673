// The trace's CRC where zlib is linked: zlib's own, the fastest at hand.
#include <zlib.h>

#include "platform/headless/headless_recording.h"

uint32_t recording_crc32(const uint8_t* bytes, std::size_t size) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, size));
}
