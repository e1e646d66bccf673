// A run on a key script: the headless machine's virtual time, as fast as the
// page can go, with the recorder's trace and WAV file collected in memory.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/recording.h"
#include "platform/web/page_internal.h"
#include "platform/web/web_internal.h"

namespace {
struct virtual_run {
  bool on_key_script = false;
  std::string trace;
  std::vector<uint8_t> wav;
};
virtual_run run;

void append_trace_line(long n, const uint8_t* memory, const uint8_t* colours) {
  char line[recording_trace_line_capacity];
  run.trace.append(line, static_cast<size_t>(recording_trace_line(line, n, memory, colours)));
}

void append_samples(const int16_t* samples, long count) {
  size_t at = run.wav.size();
  run.wav.resize(at + 2 * static_cast<size_t>(count));
  recording_wav_samples(run.wav.data() + at, samples, count);
}
}  // namespace

// The page calls these before the program starts: the show then runs on
// virtual time, with a key press right after each of these retraces.
extern "C" EMSCRIPTEN_KEEPALIVE void web_run_on_key_script() { run.on_key_script = true; }
extern "C" EMSCRIPTEN_KEEPALIVE void web_script_key(long after_retrace) {
  headless_schedule_key(after_retrace);
}

bool web_virtual_time() { return run.on_key_script; }

void web_virtual_run_start() {
  run.wav.resize(recording_wav_header_size);
  headless_on_retrace(append_trace_line);
  headless_on_sound(append_samples);
}

void web_virtual_run_end(int status) {
  recording_wav_header(run.wav.data(), headless_sound_rate,
                       static_cast<uint32_t>(run.wav.size() - recording_wav_header_size));
  web_page_virtual_run_done(run.trace.data(), static_cast<int>(run.trace.size()), run.wav.data(),
                            static_cast<int>(run.wav.size()), status);
}
