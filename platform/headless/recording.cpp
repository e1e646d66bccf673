#include "platform/headless/headless_recording.h"

#include <cstdio>
#include <cstring>

#include "platform/vga.h"

namespace {
void put_le(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

int recording_trace_line(char out[recording_trace_line_capacity], long n, const uint8_t* memory,
                         const uint8_t* colours) {
  return std::snprintf(out, recording_trace_line_capacity, "%ld %08x %08x\n", n,
                       static_cast<unsigned>(recording_frame_crc(memory)),
                       static_cast<unsigned>(recording_crc32(colours, vga_colour_table_size)));
}

void recording_wav_header(uint8_t out[recording_wav_header_size], uint32_t rate,
                          uint32_t data_bytes) {
  std::memcpy(out, "RIFF", 4);
  put_le(out + 4, data_bytes + recording_wav_header_size - 8, 4);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put_le(out + 16, 16, 4);  // size of the format block
  put_le(out + 20, 1, 2);   // PCM
  put_le(out + 22, 1, 2);   // one channel
  put_le(out + 24, rate, 4);
  put_le(out + 28, rate * 2, 4);  // bytes per second
  put_le(out + 32, 2, 2);         // bytes per sample frame
  put_le(out + 34, 16, 2);        // bits per sample
  std::memcpy(out + 36, "data", 4);
  put_le(out + 40, data_bytes, 4);
}

void recording_wav_samples(uint8_t* out, const int16_t* samples, long count) {
  for (long i = 0; i < count; ++i) put_le(out + 2 * i, static_cast<uint16_t>(samples[i]), 2);
}
