#include "intro/opening_static.h"

#include <array>
#include <cstring>

#include "display/screen.h"
#include "intro/key_presses.h"
#include "intro/phase_lengths.h"

namespace {
uint32_t noise_state = 1;

constexpr int bits_per_value = 15;
constexpr int16_t unpaced_passes = 50;
constexpr int light_entry = 1;

// The eight pixels that one byte of noise gives, lowest bit first.
using eight_pixels = std::array<uint8_t, 8>;
constexpr std::array<eight_pixels, 256> make_pixel_table() {
  std::array<eight_pixels, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit) table[byte][bit] = static_cast<uint8_t>(byte >> bit & 1);
  return table;
}
constexpr std::array<eight_pixels, 256> pixels_of_byte = make_pixel_table();

// Writes the lowest `count` bits of value (at most 15) as pixels from `out` on.
void write_bits(uint8_t* out, uint16_t value, int count) {
  const eight_pixels& low = pixels_of_byte[value & 0xFF];
  const eight_pixels& high = pixels_of_byte[value >> 8];
  if (count >= 8) {
    std::memcpy(out, low.data(), 8);
    std::memcpy(out + 8, high.data(), static_cast<std::size_t>(count - 8));
  } else {
    std::memcpy(out, low.data(), static_cast<std::size_t>(count));
  }
}

uint8_t* light_colour() { return &palette[3 * light_entry]; }

void dim_and_show(uint8_t* colour) {
  for (int c = 0; c < 3; ++c)
    if (colour[c] > 0) --colour[c];
  wait_retrace();
  upload_palette();
}

// The noise loop: 50 passes as fast as they draw, then one retrace-paced
// step of fading per pass until the light colour is black, or until a key.
void noise_loop() {
  uint8_t* colour = light_colour();
  for (int16_t pass = 1; !key_waiting(); ++pass) {
    if (pass > unpaced_passes) {
      if (colour[0] == 0) return;
      dim_and_show(colour);
    }
    fill_noise_frame();
  }
}
}  // namespace

uint16_t noise_random() {
  noise_state = noise_state * 22695477u + 1u;
  return static_cast<uint16_t>(noise_state >> 16 & 0x7FFF);
}

void fill_noise_frame() {
  constexpr int whole_values = frame_buffer_size / bits_per_value;
  uint8_t* out = frame_buffer;
  for (int i = 0; i < whole_values; ++i, out += bits_per_value)
    write_bits(out, noise_random(), bits_per_value);
  // The last value covers the frame's last 10 pixels; its upper bits are dropped.
  write_bits(out, noise_random(), frame_buffer_size - whole_values * bits_per_value);
}

void opening_static() {
  uint8_t* colour = light_colour();
  colour[0] = colour[1] = colour[2] = 63;
  upload_palette();
  noise_loop();
  for (int step = 0; step < static_tail_retraces; ++step) dim_and_show(colour);
  if (key_waiting()) read_key();
}
