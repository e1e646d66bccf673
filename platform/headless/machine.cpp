// The deterministic machine: virtual retraces, scripted keys, no waiting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_virtual_machine.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/vga.h"

uint8_t vga_memory[vga_memory_size];

namespace {
// The machine's display and heap; its clock and keys are the virtual machine's.
struct machine_state {
  uint8_t colour_table[vga_colour_table_size];
  int video_mode = 3;
  int failing_allocations = 0;
  std::function<void(const char*)> console_observer;
};
machine_state state;
}  // namespace

int headless_video_mode() { return state.video_mode; }
const uint8_t* headless_colour_table() { return state.colour_table; }
void headless_fail_allocations(int count) { state.failing_allocations = count; }

void bios_set_video_mode(int mode) { state.video_mode = mode & 0xFF; }

void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]) {
  std::memcpy(state.colour_table, colours, vga_colour_table_size);
}

void vga_wait_retrace() { virtual_machine_retrace(vga_memory, state.colour_table); }

bool bios_key_waiting() { return virtual_machine_key_waiting(); }

uint16_t bios_read_key() {
  // Keys arrive only between retraces, and nothing waits for one here.
  if (!virtual_machine_take_key()) {
    std::fprintf(stderr, "headless machine: the show waits for a key that cannot arrive\n");
    std::exit(virtual_machine_no_key_status);
  }
  return bios_enter_key;
}

void headless_on_console(std::function<void(const char*)> observer) {
  state.console_observer = std::move(observer);
}

void console_write(const char* text) {
  if (state.console_observer)
    state.console_observer(text);
  else
    std::fputs(text, stdout);
}

void process_exit(int status) {
  std::fflush(stdout);
  virtual_machine_exit(status);
  std::exit(status);
}

void* heap_allocate(std::size_t size) {
  if (state.failing_allocations > 0) {
    --state.failing_allocations;
    return nullptr;
  }
  return std::malloc(size);
}
