#include "tools/common/sound_outputs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "tools/common/output_file.h"

namespace {
output_file wav;
output_file opl_log;
uint64_t wav_data_bytes = 0;

constexpr uint32_t wav_header_size = 44;
constexpr uint64_t wav_data_limit = 0xFFFFFFFFull - (wav_header_size - 8);

void put_le(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A canonical PCM header: RIFF, "fmt " for 16-bit mono, then "data".
bool write_wav_header(std::FILE* stream, uint32_t data_bytes) {
  uint8_t header[wav_header_size];
  constexpr uint32_t rate = headless_sound_rate;
  std::memcpy(header, "RIFF", 4);
  put_le(header + 4, data_bytes + wav_header_size - 8, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put_le(header + 16, 16, 4);        // size of the format block
  put_le(header + 20, 1, 2);         // PCM
  put_le(header + 22, 1, 2);         // one channel
  put_le(header + 24, rate, 4);
  put_le(header + 28, rate * 2, 4);  // bytes per second
  put_le(header + 32, 2, 2);         // bytes per sample frame
  put_le(header + 34, 16, 2);        // bits per sample
  std::memcpy(header + 36, "data", 4);
  put_le(header + 40, data_bytes, 4);
  return std::fwrite(header, 1, sizeof header, stream) == sizeof header;
}

void append_samples(const int16_t* samples, long count) {
  uint8_t bytes[2 * 4096];
  while (count > 0) {
    long n = count < 4096 ? count : 4096;
    for (long i = 0; i < n; ++i) put_le(bytes + 2 * i, static_cast<uint16_t>(samples[i]), 2);
    std::fwrite(bytes, 2, static_cast<size_t>(n), wav.stream());
    wav_data_bytes += 2 * static_cast<uint64_t>(n);
    samples += n;
    count -= n;
  }
}

void append_write(long tick, uint8_t reg, uint8_t value) {
  std::fprintf(opl_log.stream(), "%ld %02x %02x\n", tick, reg, value);
}

bool open_one(output_file& file, const std::string& path, std::string& problem) {
  if (file.open(path)) return true;
  problem = file.problem();
  return false;
}

// Where the header cannot be written again at the end (a FIFO, a terminal),
// it says "as long as the stream", as streamed WAV files do.
constexpr uint32_t streamed_wav_length = 0xFFFFFFFFu - (wav_header_size - 8);
}  // namespace

bool sound_outputs_open(const std::string& wav_path, const std::string& log_path,
                        std::string& problem) {
  if (!wav_path.empty()) {
    if (!open_one(wav, wav_path, problem)) return false;
    write_wav_header(wav.stream(), wav.seekable() ? 0 : streamed_wav_length);
    headless_on_sound(append_samples);
  }
  if (!log_path.empty()) {
    if (!open_one(opl_log, log_path, problem)) {
      wav.abandon();
      return false;
    }
    headless_on_chip_write(append_write);
  }
  return true;
}

bool sound_outputs_commit(std::string& problem) {
  if (wav.stream()) {
    if (wav_data_bytes > wav_data_limit) {
      problem = "the sound is too long for a WAV file (4 GiB at most)";
      sound_outputs_abandon();
      return false;
    }
    bool header_written = !wav.seekable() ||
                          (std::fseek(wav.stream(), 0, SEEK_SET) == 0 &&
                           write_wav_header(wav.stream(), static_cast<uint32_t>(wav_data_bytes)));
    if (!header_written || !wav.commit()) {
      problem = header_written ? wav.problem() : wav.write_failure();
      sound_outputs_abandon();
      return false;
    }
  }
  if (opl_log.stream() && !opl_log.commit()) {
    problem = opl_log.problem();
    return false;
  }
  return true;
}

void sound_outputs_abandon() {
  wav.abandon();
  opl_log.abandon();
}
