#include "tools/common/sound_outputs.h"

#include <cstdint>

#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "platform/headless/headless_sound.h"
#include "tools/common/output_file.h"
#include "tools/common/run_outputs.h"

namespace {
struct sound_files {
  output_file wav;
  output_file opl_log;
  uint64_t wav_data_bytes = 0;
};
sound_files files;

constexpr uint64_t wav_data_limit = 0xFFFFFFFFull - (recording_wav_header_size - 8);
constexpr const char* too_long = "the sound is too long for a WAV file (4 GiB at most)";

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
    std::fwrite(bytes, 2, static_cast<size_t>(n), files.wav.stream());
    files.wav_data_bytes += 2 * static_cast<uint64_t>(n);
    if (files.wav_data_bytes > wav_data_limit) run_fail(too_long);
    samples += n;
    count -= n;
  }
}

void append_write(long tick, uint8_t reg, uint8_t value) {
  std::fprintf(files.opl_log.stream(), "%ld %02x %02x\n", tick, reg, value);
}

// Where the header cannot be written again at the end (a FIFO, a terminal),
// it says "as long as the stream", as streamed WAV files do.
constexpr uint32_t streamed_wav_length = 0xFFFFFFFFu - (recording_wav_header_size - 8);

// The header again, now that the length is known (where the stream can go
// back to it), then the file finished.
bool finish_wav(std::string& problem) {
  output_file& wav = files.wav;
  if (wav.seekable() &&
      (!wav.return_to_start() ||
       !write_wav_header(wav.stream(), static_cast<uint32_t>(files.wav_data_bytes)))) {
    problem = wav.write_failure();
    return false;
  }
  if (wav.finish()) return true;
  problem = wav.problem();
  return false;
}
}  // namespace

bool wav_holds_sound_until(virtual_moment end, std::string& problem) {
  __int128 samples =
      static_cast<__int128>(end.numerator) * headless_sound_rate / end.denominator + 1;
  if (2 * samples <= static_cast<__int128>(wav_data_limit)) return true;
  problem = too_long;
  return false;
}

bool sound_outputs_open(const std::string& wav_path, const std::string& log_path,
                        std::string& problem) {
  if (!wav_path.empty()) {
    if (!files.wav.open(wav_path)) {
      problem = files.wav.problem();
      return false;
    }
    write_wav_header(files.wav.stream(), files.wav.seekable() ? 0 : streamed_wav_length);
    run_output_add({finish_wav,
                    [](std::string& problem) {
                      if (files.wav.keep()) return true;
                      problem = files.wav.problem();
                      return false;
                    },
                    [] { files.wav.abandon(); }});
    headless_on_sound(append_samples);
  }
  if (!log_path.empty()) {
    if (!files.opl_log.open(log_path)) {
      problem = files.opl_log.problem();
      return false;
    }
    run_output_add_file(files.opl_log);
    headless_on_chip_write(append_write);
  }
  return true;
}
