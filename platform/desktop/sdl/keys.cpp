// The keyboard buffer, fed from the window's events. Closing the window and
// the stop signals count as a key press that never runs out, so the show
// ends through its closing even when the opening static takes one key.
#include <SDL.h>

#include "platform/desktop/rules/key_codes.h"
#include "platform/desktop/sdl/desktop_internal.h"

namespace {
// The PC's buffer holds 15 key presses; later ones are dropped until it has room.
constexpr int buffer_slots = 16;
// The key presses not yet read, and when events were last taken in.
struct keyboard_state {
  uint16_t buffered[buffer_slots];
  int buffer_head = 0;
  int buffer_tail = 0;
  int64_t last_pump_ns = -1000000000;
};
keyboard_state state;

bool buffer_empty() { return state.buffer_head == state.buffer_tail; }

void buffer_put(uint16_t code) {
  int next = (state.buffer_tail + 1) % buffer_slots;
  if (next == state.buffer_head) return;
  state.buffered[state.buffer_tail] = code;
  state.buffer_tail = next;
}

uint16_t buffer_take() {
  uint16_t code = state.buffered[state.buffer_head];
  state.buffer_head = (state.buffer_head + 1) % buffer_slots;
  return code;
}

bool is_alt_enter(const SDL_KeyboardEvent& key) {
  SDL_Scancode scancode = key.keysym.scancode;
  return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT);
}

void take_key(const SDL_KeyboardEvent& key) {
  if (is_alt_enter(key)) {
    // The platform's own hotkey, not a key for the show.
    if (!key.repeat) window_toggle_fullscreen();
    return;
  }
  // Held keys repeat, as the PC's typematic repeat puts them in again and again.
  uint16_t code = bios_code_for_key(key.keysym.scancode, key.keysym.sym);
  if (code != 0) buffer_put(code);
}

void take_window_events() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_QUIT) request_stop_from_window();
    if (event.type == SDL_KEYDOWN) take_key(event.key);
    if (event.type == SDL_WINDOWEVENT) window_event(event.window);
  }
}
}  // namespace

void pump_events() {
  // The show asks for keys in tight loops; the window's queue is read at
  // most once a millisecond.
  int64_t now = monotonic_now_ns();
  if (now - state.last_pump_ns < 1000000) return;
  state.last_pump_ns = now;
  take_window_events();
}

bool key_press_or_stop_waiting() { return stop_requested() || !buffer_empty(); }

uint16_t take_key_press() { return buffer_empty() ? 0 : buffer_take(); }
