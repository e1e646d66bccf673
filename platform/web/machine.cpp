// The web page's machine. Live, it waits on the page's retrace clock, shows
// the memory at each display refresh and takes keys, clicks and touches; given
// a key script it is the headless machine in virtual time.
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_virtual_machine.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/web/page_internal.h"
#include "platform/web/web_internal.h"

uint8_t vga_memory[vga_memory_size];

namespace {
struct machine_state {
  uint8_t colour_table[vga_colour_table_size];
  uint8_t eight_bit_levels[64];  // the page shows each 6-bit level as this
  bool screen_attached = false;
  long retraces_since_yield = 0;
};
machine_state state;

// Long enough that a run on a key script returns to the browser only a few times a second.
constexpr long retraces_between_yields = 512;

// The first thing the show does is set a video mode; the machine starts then.
void attach_screen() {
  if (state.screen_attached) return;
  state.screen_attached = true;
  for (int level = 0; level < 64; ++level)
    state.eight_bit_levels[level] = vga_eight_bit_level(static_cast<uint8_t>(level));
  const web_page_screen screen = {
      vga_memory,    state.colour_table,    state.eight_bit_levels,  vga_columns,
      vga_rows,      vga_refresh_numerator, vga_refresh_denominator, vga_text_columns,
      vga_text_rows, headless_sound_rate};
  web_page_attach_screen(&screen);
  if (web_virtual_time())
    web_virtual_run_start();
  else
    web_live_sound_start();
}
}  // namespace

void bios_set_video_mode(int mode) {
  attach_screen();
  web_page_video_mode(mode & 0xFF);
}

void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]) {
  std::memcpy(state.colour_table, colours, vga_colour_table_size);
}

void vga_wait_retrace() {
  attach_screen();
  if (web_virtual_time()) {
    virtual_machine_retrace(vga_memory, state.colour_table);
    if (++state.retraces_since_yield == retraces_between_yields) {
      state.retraces_since_yield = 0;
      web_page_frame_ready();
      web_page_yield();
    }
    return;
  }
  web_page_frame_ready();
  web_page_wait_retrace();
  web_live_sound_catch_up();
}

bool bios_key_waiting() {
  if (web_virtual_time()) return virtual_machine_key_waiting();
  return web_page_keys_waiting() > 0;
}

uint16_t bios_read_key() {
  if (web_virtual_time()) {
    // A script's keys arrive only between retraces: a wait here would never end.
    if (!virtual_machine_take_key()) web_page_exit(virtual_machine_no_key_status);
    return bios_enter_key;
  }
  while (web_page_keys_waiting() == 0) web_page_wait_key();
  web_page_take_key();
  return bios_enter_key;  // the page does not tell keys apart, and nobody asks which
}

void console_write(const char* text) { web_page_console(text); }

void process_exit(int status) {
  if (web_virtual_time()) {
    virtual_machine_exit(status);
    web_virtual_run_end(status);
  } else {
    web_live_sound_finish();  // the stop's writes
  }
  web_page_exit(status);
  std::abort();  // the page stops the program; it never comes back here
}

void* heap_allocate(std::size_t size) { return std::malloc(size); }
