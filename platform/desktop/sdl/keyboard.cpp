// The BIOS keyboard service. The show asks for keys in loops that draw
// without waiting for the retrace, so each question also lets the display
// show the memory when a refresh has passed.
#include <SDL.h>

#include "platform/desktop/sdl/desktop_internal.h"
#include "platform/keyboard.h"

bool bios_key_waiting() {
  pump_events();
  display_refresh_if_due(monotonic_now_ns());
  return key_press_or_stop_waiting();
}

uint16_t bios_read_key() {
  while (!bios_key_waiting()) SDL_Delay(1);
  return take_key_press();
}
