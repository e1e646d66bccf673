// A run on a key script: the headless machine's virtual time, as fast as the
// page can go, with the recorder's trace and WAV file collected in memory.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "platform/web/page_internal.h"
#include "platform/web/web_internal.h"

namespace {
// How far a run on the page may go: as far as the recorder's default limit
// after a key past the song's end a few times over, never days of one core.
// Its WAV (about 685 MB at most) is kept in the program's memory and copied
// into the page's at the end, so a run this long finishes well inside the
// 2 GB a page's program may grow to.
constexpr int64_t longest_run = 500000;  // retraces, about two hours of show

// The WAV is kept in blocks of this size: a file in one piece would grow by
// doubling, needing half as much again on top of what it holds, and a long
// run would fail for want of memory after minutes of work.
constexpr size_t wav_block_size = size_t{1} << 20;

struct virtual_run_state {
  bool on_key_script = false;
  int64_t last_key = 0;
  int64_t limit = headless_key_script_limit;
  std::string trace;
  std::vector<std::vector<uint8_t>> wav_blocks;
  size_t wav_size = 0;
};
virtual_run_state state;

void append_trace_line(long n, const uint8_t* memory, const uint8_t* colours) {
  char line[recording_trace_line_capacity];
  state.trace.append(line, static_cast<size_t>(recording_trace_line(line, n, memory, colours)));
}

// Room for `bytes` more at the WAV's end, in the block it ends in or a new one.
uint8_t* wav_room(size_t& bytes) {
  auto& blocks = state.wav_blocks;
  if (blocks.empty() || blocks.back().size() == wav_block_size) {
    blocks.emplace_back();
    blocks.back().reserve(wav_block_size);
  }
  auto& block = blocks.back();
  size_t at = block.size();
  bytes = std::min(bytes, wav_block_size - at);
  block.resize(at + bytes);
  state.wav_size += bytes;
  return block.data() + at;
}

void append_samples(const int16_t* samples, long count) {
  while (count > 0) {
    size_t bytes = 2 * static_cast<size_t>(count);
    uint8_t* out = wav_room(bytes);
    long taken = static_cast<long>(bytes / 2);
    recording_wav_samples(out, samples, taken);
    samples += taken;
    count -= taken;
  }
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
  size_t header = recording_wav_header_size;
  wav_room(header);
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
  recording_wav_header(state.wav_blocks.front().data(), headless_sound_rate,
                       static_cast<uint32_t>(state.wav_size - recording_wav_header_size));
  double offset = 0;
  for (const auto& block : state.wav_blocks) {
    web_page_virtual_run_wav(block.data(), static_cast<int>(block.size()), offset,
                             static_cast<double>(state.wav_size));
    offset += static_cast<double>(block.size());
  }
  web_page_virtual_run_done(state.trace.data(), static_cast<int>(state.trace.size()), status);
}
