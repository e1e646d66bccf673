#include "tools/common/sound_outputs.h"

#include <cstdint>

#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "platform/headless/headless_sound.h"
#include "tools/common/output_file.h"

namespace {
output_file wav;
output_file opl_log;
uint64_t wav_data_bytes = 0;

constexpr uint64_t wav_data_limit = 0xFFFFFFFFull - (recording_wav_header_size - 8);

bool write_wav_header(std::FILE* stream, uint32_t data_bytes) {
  uint8_t header[recording_wav_header_size];
  recording_wav_header(header, headless_sound_rate, data_bytes);
  return std::fwrite(header, 1, sizeof header, stream) == sizeof header;
}

void append_samples(const int16_t* samples, long count) {
  uint8_t bytes[2 * 4096];
  while (count > 0) {
    long n = count < 4096 ? count : 4096;
    recording_wav_samples(bytes, samples, n);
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
constexpr uint32_t streamed_wav_length = 0xFFFFFFFFu - (recording_wav_header_size - 8);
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
