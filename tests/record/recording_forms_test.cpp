// The trace's CRC and the WAV header, which the recorder and the web page's
// virtual-time mode both write: the CRC must be zlib's, byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_recording.h"

namespace {
TEST(RecordingForms, CrcIsZlibs) {
  const char* check = "123456789";
  EXPECT_EQ(recording_crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
  // A null pointer goes with size 0 here, and the CRC of no bytes is 0.
  EXPECT_EQ(recording_crc32(nullptr, 0), 0u);
  std::vector<uint8_t> frame(64000);
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& byte : frame) byte = static_cast<uint8_t>(random());
  EXPECT_EQ(recording_crc32(frame.data(), frame.size()),
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), frame.data(), frame.size())));
}

TEST(RecordingForms, TraceLineAndWavHeader) {
  std::vector<uint8_t> memory(64000, 0), colours(768, 0);
  char line[recording_trace_line_capacity];
  int length = recording_trace_line(line, 4205, memory.data(), colours.data());
  char wanted[64];
  // The retrace number is in decimal, then come the CRCs of the memory and of the colours, each
  // padded to eight lowercase hex digits, and a newline.
  std::snprintf(wanted, sizeof wanted, "4205 %08x %08x\n",
                static_cast<unsigned>(crc32(crc32(0L, Z_NULL, 0), memory.data(), 64000)),
                static_cast<unsigned>(crc32(crc32(0L, Z_NULL, 0), colours.data(), 768)));
  EXPECT_EQ(std::string(line, length), wanted);

  uint8_t header[recording_wav_header_size];
  recording_wav_header(header, 48000, 1000);
  // Numbers are little-endian. The size after RIFF is 36 + 1000 = 1036, or 0x040C; the rate 48000
  // is 0xBB80; mono 16-bit samples take 2 bytes, so the byte rate is 96000, or 0x17700. The 1000
  // passed in is a count of bytes, not samples: it stands unchanged as the data size, 0x03E8.
  const uint8_t expected[recording_wav_header_size] = {
      'R',  'I', 'F', 'F', 0x0C, 0x04, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
      ' ',  16,  0,   0,   0,    1,    0,   1,   0,   0x80, 0xBB, 0,    0,   0x00, 0x77,
      0x01, 0,   2,   0,   16,   0,    'd', 'a', 't', 'a',  0xE8, 0x03, 0,   0};
  EXPECT_EQ(std::memcmp(header, expected, sizeof header), 0);
}
}  // namespace
