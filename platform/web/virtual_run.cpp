// A run on a key script: the headless machine's virtual time, as fast as the
// page can go, with the recorder's trace and WAV file collected in memory.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "platform/web/page_internal.h"
#include "platform/web/web_internal.h"

namespace {
// How far a run on the page may go: as far as the recorder's default limit
// after a key past the song's end several times over, never days of one core.
constexpr int64_t longest_run = 1000000;  // retraces, about four hours of show

struct virtual_run_state {
  bool on_key_script = false;
  int64_t last_key = 0;
  int64_t limit = headless_key_script_limit;
  std::string trace;
  std::vector<uint8_t> wav;
};
virtual_run_state state;

void append_trace_line(long n, const uint8_t* memory, const uint8_t* colours) {
  char line[recording_trace_line_capacity];
  state.trace.append(line, static_cast<size_t>(recording_trace_line(line, n, memory, colours)));
}

void append_samples(const int16_t* samples, long count) {
  size_t at = state.wav.size();
  state.wav.resize(at + 2 * static_cast<size_t>(count));
  recording_wav_samples(state.wav.data() + at, samples, count);
}
}  // namespace

// The page calls these before the program starts: the show then runs on
// virtual time, with a key press right after each of these retraces.
extern "C" EMSCRIPTEN_KEEPALIVE void web_run_on_key_script() { state.on_key_script = true; }
extern "C" EMSCRIPTEN_KEEPALIVE void web_script_key(long after_retrace) {
  headless_schedule_key(after_retrace);
  if (after_retrace > state.last_key) state.last_key = after_retrace;
}
// As the recorder's --limit: how long the show may go on after the last key.
extern "C" EMSCRIPTEN_KEEPALIVE void web_script_limit(double retraces) {
  state.limit = static_cast<int64_t>(retraces);
}

bool web_virtual_time() { return state.on_key_script; }

void web_virtual_run_start() {
  if (state.last_key + state.limit > longest_run)
    web_page_virtual_run_refused(static_cast<double>(state.last_key + state.limit),
                                 static_cast<double>(longest_run));
  state.wav.resize(recording_wav_header_size);
  headless_on_retrace(append_trace_line);
  // A script whose keys do not end the show would run for ever; the recorder
  // gives up at the same retrace, with no outputs.
  headless_on_retrace([](long n, const uint8_t*, const uint8_t*) {
    if (n <= state.last_key + state.limit) return;
    web_page_virtual_run_stopped(static_cast<double>(state.limit));
  });
  headless_on_sound(append_samples);
}

void web_virtual_run_end(int status) {
  recording_wav_header(state.wav.data(), headless_sound_rate,
                       static_cast<uint32_t>(state.wav.size() - recording_wav_header_size));
  web_page_virtual_run_done(state.trace.data(), static_cast<int>(state.trace.size()),
                            state.wav.data(), static_cast<int>(state.wav.size()), status);
}
