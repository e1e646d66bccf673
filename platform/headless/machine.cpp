// The deterministic machine: virtual retraces, scripted keys, no waiting.
#include "platform/headless/headless.h"
#include "platform/headless/headless_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

uint8_t vga_memory[vga_memory_size];

namespace {
// The machine's display, keyboard and heap, and who watches them.
struct machine_state {
  uint8_t colour_table[vga_colour_table_size];
  int video_mode = 3;
  long retraces = 0;
  long keys_waiting = 0;
  std::multimap<long, int> scheduled_keys;  // after retrace n -> one key
  std::vector<headless_retrace_observer> retrace_observers;
  std::vector<std::function<void(int)>> exit_observers;
  int failing_allocations = 0;
};
machine_state state;

void deliver_keys_due() {
  while (!state.scheduled_keys.empty() && state.scheduled_keys.begin()->first <= state.retraces) {
    state.scheduled_keys.erase(state.scheduled_keys.begin());
    ++state.keys_waiting;
  }
}
}  // namespace

void headless_schedule_key(long after_retrace) {
  state.scheduled_keys.emplace(after_retrace, 0);
  deliver_keys_due();
}

long headless_retrace_count() { return state.retraces; }
long headless_keys_pending_arrival() { return static_cast<long>(state.scheduled_keys.size()); }

void headless_on_retrace(headless_retrace_observer observer) {
  state.retrace_observers.push_back(std::move(observer));
}

void headless_on_exit(std::function<void(int)> observer) {
  state.exit_observers.push_back(std::move(observer));
}

int headless_video_mode() { return state.video_mode; }
const uint8_t* headless_colour_table() { return state.colour_table; }
void headless_fail_allocations(int count) { state.failing_allocations = count; }

void bios_set_video_mode(int mode) { state.video_mode = mode & 0xFF; }

void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]) {
  std::memcpy(state.colour_table, colours, vga_colour_table_size);
}

void vga_wait_retrace() {
  ++state.retraces;
  headless_sound_run_until_retrace(state.retraces);
  for (auto& observer : state.retrace_observers) observer(state.retraces, vga_memory, state.colour_table);
  deliver_keys_due();
}

bool bios_key_waiting() { return state.keys_waiting > 0; }

uint16_t bios_read_key() {
  // Keys arrive only between retraces, and nothing waits for one here.
  if (state.keys_waiting == 0) {
    std::fprintf(stderr, "headless machine: the show waits for a key that cannot arrive\n");
    std::exit(3);
  }
  --state.keys_waiting;
  return 0x1C0D;  // Enter
}

void console_write(const char* text) {
  std::fputs(text, stdout);
}

void process_exit(int status) {
  std::fflush(stdout);
  headless_sound_finish();
  for (auto& observer : state.exit_observers) observer(status);
  std::exit(status);
}

void* heap_allocate(std::size_t size) {
  if (state.failing_allocations > 0) {
    --state.failing_allocations;
    return nullptr;
  }
  return std::malloc(size);
}
