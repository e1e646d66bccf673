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
uint8_t colour_table[vga_colour_table_size];
int video_mode = 3;
long retraces = 0;
long keys_waiting = 0;
std::multimap<long, int> scheduled_keys;  // after retrace n -> one key
std::vector<headless_retrace_observer> retrace_observers;
std::vector<std::function<void(int)>> exit_observers;
int failing_allocations = 0;

void deliver_keys_due() {
  while (!scheduled_keys.empty() && scheduled_keys.begin()->first <= retraces) {
    scheduled_keys.erase(scheduled_keys.begin());
    ++keys_waiting;
  }
}
}  // namespace

void headless_schedule_key(long after_retrace) {
  scheduled_keys.emplace(after_retrace, 0);
  deliver_keys_due();
}

long headless_retrace_count() { return retraces; }
long headless_keys_pending_arrival() { return static_cast<long>(scheduled_keys.size()); }

void headless_on_retrace(headless_retrace_observer observer) {
  retrace_observers.push_back(std::move(observer));
}

void headless_on_exit(std::function<void(int)> observer) {
  exit_observers.push_back(std::move(observer));
}

int headless_video_mode() { return video_mode; }
const uint8_t* headless_colour_table() { return colour_table; }
void headless_fail_allocations(int count) { failing_allocations = count; }

void bios_set_video_mode(int mode) { video_mode = mode & 0xFF; }

void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]) {
  std::memcpy(colour_table, colours, vga_colour_table_size);
}

void vga_wait_retrace() {
  ++retraces;
  headless_sound_run_until_retrace(retraces);
  for (auto& observer : retrace_observers) observer(retraces, vga_memory, colour_table);
  deliver_keys_due();
}

bool bios_key_waiting() { return keys_waiting > 0; }

uint16_t bios_read_key() {
  // Keys arrive only between retraces, and nothing waits for one here.
  if (keys_waiting == 0) {
    std::fprintf(stderr, "headless machine: the show waits for a key that cannot arrive\n");
    std::exit(3);
  }
  --keys_waiting;
  return 0x1C0D;  // Enter
}

void console_write(const char* text) {
  std::fputs(text, stdout);
}

void process_exit(int status) {
  std::fflush(stdout);
  headless_sound_finish();
  for (auto& observer : exit_observers) observer(status);
  std::exit(status);
}

void* heap_allocate(std::size_t size) {
  if (failing_allocations > 0) {
    --failing_allocations;
    return nullptr;
  }
  return std::malloc(size);
}
