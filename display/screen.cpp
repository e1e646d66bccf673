#include "display/screen.h"

#include "platform/vga.h"

uint8_t (&frame_buffer)[frame_buffer_size] = vga_memory;
uint8_t palette[palette_size];

namespace {
bool on_screen(int16_t x, int16_t y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// One component of a +1/-1 step: wraps at 8 bits, then 255 and 64 are pulled
// back, which saturates at both ends for components already in 0..63.
uint8_t stepped_component(uint8_t value, int16_t delta) {
  auto next = static_cast<uint8_t>(value + static_cast<uint8_t>(delta));
  if (next == 255) return 0;
  if (next == 64) return 63;
  return next;
}
}  // namespace

void set_video_mode(int16_t mode) { bios_set_video_mode(mode & 0xFF); }

void put_pixel(int16_t colour, int16_t x, int16_t y) {
  if (on_screen(x, y)) frame_buffer[y * screen_width + x] = static_cast<uint8_t>(colour);
}

uint8_t get_pixel(int16_t x, int16_t y) {
  return on_screen(x, y) ? frame_buffer[y * screen_width + x] : 0;
}

void upload_palette() { vga_load_colour_table(palette); }

void step_palette_entry(int16_t entry, int16_t delta) {
  uint8_t* components = &palette[3 * (entry & 0xFF)];
  for (int c = 0; c < 3; ++c) components[c] = stepped_component(components[c], delta);
}

void wait_retrace() { vga_wait_retrace(); }
