#include "display/sprites.h"

#include <cstring>

#include "display/screen.h"
#include "platform/console.h"
#include "platform/heap.h"

uint8_t* sprite_slots[sprite_slot_count];

namespace {
constexpr int header_size = 5;
constexpr uint8_t transparent = 0xFF;

// The image size each slot's save buffer was made for, at the slot's first use.
struct slot_size {
  uint8_t width, height;
};
slot_size slot_sizes[sprite_slot_count];

// The save and the restore copy whole rows, so a rectangle that holds pixels
// must lie wholly on the screen.
bool fits_on_screen(int16_t x, int16_t y, int w, int h) {
  if (w == 0 || h == 0) return true;
  return x >= 0 && y >= 0 && x + w <= screen_width && y + h <= screen_height;
}

// An image no wider and no taller than the slot's first keeps the save and the
// restore inside the save buffer.
bool fits_in_slot(const slot_size& size, int w, int h) {
  return w <= size.width && h <= size.height;
}

int16_t read_big_endian(const uint8_t* bytes) {
  return static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
}

void write_big_endian(uint8_t* bytes, int16_t value) {
  bytes[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
  bytes[1] = static_cast<uint8_t>(value);
}

uint8_t* screen_row(int16_t x, int16_t y) { return frame_buffer + y * screen_width + x; }

void restore_rows(const uint8_t* buffer, int w, int h) {
  int16_t x = read_big_endian(buffer + 1);
  int16_t y = read_big_endian(buffer + 3);
  const uint8_t* saved = buffer + header_size;
  for (int r = 0; r < h; ++r)
    std::memcpy(screen_row(x, static_cast<int16_t>(y + r)), saved + r * w, w);
}

void save_rows(uint8_t* buffer, int16_t x, int16_t y, int w, int h) {
  buffer[0] = 1;
  write_big_endian(buffer + 1, x);
  write_big_endian(buffer + 3, y);
  uint8_t* saved = buffer + header_size;
  for (int r = 0; r < h; ++r)
    std::memcpy(saved + r * w, screen_row(x, static_cast<int16_t>(y + r)), w);
}

void draw_image(int16_t x, int16_t y, int w, int h, const uint8_t* pixels) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t p = pixels[r * w + c];
      if (p != transparent) put_pixel(p, static_cast<int16_t>(x + c), static_cast<int16_t>(y + r));
    }
}

bool same_position(const uint8_t* buffer, int16_t x, int16_t y) {
  return read_big_endian(buffer + 1) == x && read_big_endian(buffer + 3) == y;
}

// The restore puts back a rectangle of the new image's size at the position
// saved last, which may be larger than what was saved there (after a smaller
// or an empty image), so it must lie on the screen as well.
bool restore_fits_on_screen(const uint8_t* buffer, int w, int h) {
  return fits_on_screen(read_big_endian(buffer + 1), read_big_endian(buffer + 3), w, h);
}
}  // namespace

int16_t sm_graphics_put(int16_t x, int16_t y, int16_t slot, const uint8_t* image) {
  // A negative slot would index before the table: refused like one past its end.
  if (slot < 0 || slot >= sprite_slot_count) {
    console_write("\aToo many sprites for SM!\n");
    return 0;
  }
  int w = image[0];
  int h = image[1];
  // Refused without a word, changing nothing: the rows would be copied outside
  // the frame buffer or the save buffer.
  if (!fits_on_screen(x, y, w, h)) return 0;
  uint8_t*& buffer = sprite_slots[slot];
  if (buffer == nullptr) {
    buffer = static_cast<uint8_t*>(heap_allocate(static_cast<std::size_t>(w * h + header_size)));
    if (buffer == nullptr) {
      console_write("\aMemory allocation error in sm_graphics_put!\n");
      return 0;
    }
    buffer[0] = 0;
    slot_sizes[slot] = {static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
  } else if (!fits_in_slot(slot_sizes[slot], w, h)) {
    return 0;
  }
  if (buffer[0] == 1) {
    if (same_position(buffer, x, y)) return 0;
    if (!restore_fits_on_screen(buffer, w, h)) return 0;
    restore_rows(buffer, w, h);
  }
  save_rows(buffer, x, y, w, h);
  draw_image(x, y, w, h, image + 2);
  return 0;
}
