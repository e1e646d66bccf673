// The graphics mode: the memory, the colour table, and the retrace wait that
// paces the show and shows each refresh.
#include "platform/console.h"
#include "platform/desktop/rules/colour_map.h"
#include "platform/desktop/rules/retrace_clock.h"
#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/vga.h"

uint8_t vga_memory[vga_memory_size];

namespace {
// What the display shows, and when it last showed it.
struct display_state {
  uint32_t shown_colours[256] = {};  // black until the first load, as nothing is drawn before it
  retrace_clock refreshes = retrace_clock_starting_at(0);
  int64_t last_shown_ns = 0;
};
display_state state;

void show_now(int64_t now_ns) {
  window_show(vga_memory, state.shown_colours);
  state.last_shown_ns = now_ns;
}
}  // namespace

void bios_set_video_mode(int mode) {
  if (mode == 0x13 && !window_is_open()) {
    keep_standard_streams_open();
    ask_for_precise_sleeps();
    if (!window_open()) process_exit(2);
    catch_stop_signals();
    state.refreshes = retrace_clock_starting_at(monotonic_now_ns());
    show_now(monotonic_now_ns());
  } else if (mode != 0x13 && window_is_open()) {
    leave_graphics_mode();
  }
}

void vga_load_colour_table(const uint8_t colours[vga_colour_table_size]) {
  colour_table_to_argb(colours, state.shown_colours);
}

void vga_wait_retrace() {
  // Each wait ends the next refresh of the grid, at once when that refresh
  // is already over (the show was late), so the show keeps the grid's count.
  // The memory does not change while the show waits, so that refresh can be
  // drawn now; the wait then ends on time, however long the drawing took.
  int64_t asked_ns = monotonic_now_ns();
  int64_t deadline = next_retrace_deadline(state.refreshes, asked_ns, sound_clock_ns(asked_ns));
  show_now(monotonic_now_ns());
  sleep_until_ns(deadline);
  // The refresh that just ended shows what was drawn above.
  state.last_shown_ns = monotonic_now_ns();
  pump_events();
}

void display_refresh_if_due(int64_t now_ns) {
  // The display shows the memory on its own: phases that draw without
  // waiting for the retrace are seen as they go.
  if (now_ns - state.last_shown_ns >= refresh_offset_ns(1)) show_now(now_ns);
}
