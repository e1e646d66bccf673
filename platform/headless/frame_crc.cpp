// The CRC of each frame of a run, worked out from the frame before where only
// some rows changed. The CRC is linear: for two messages of one length
//   crc(new) = crc(old) ^ raw(old ^ new),
// raw being the CRC without its start and end values, and a span of changed
// rows, x = old ^ new there, with `after` bytes behind it adds
//   raw(x) * x^(8 * after)  mod P,  where raw(x) = crc(x) ^ crc(as many zeros),
// so a frame whose balls moved costs the CRC of their rows, not of the screen.
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/headless/headless_recording.h"
#include "platform/vga.h"

namespace {
constexpr uint32_t polynomial = 0xEDB88320u;  // reflected, as the CRC's bytes are
constexpr uint32_t one = 0x80000000u;         // x^0 in that order

// a * b modulo the polynomial.
constexpr uint32_t multiply(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = one; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ polynomial : b >> 1;
  }
  return product;
}

// past[k]: x^(8 * k rows of bytes), the shift past k rows.
constexpr std::array<uint32_t, vga_rows + 1> row_shifts() {
  uint32_t byte = one >> 8;  // x^8
  uint32_t row = one;
  for (int i = 0; i < vga_columns; ++i) row = multiply(row, byte);
  std::array<uint32_t, vga_rows + 1> past{};
  past[0] = one;
  for (int k = 1; k <= vga_rows; ++k) past[k] = multiply(past[k - 1], row);
  return past;
}
constexpr std::array<uint32_t, vga_rows + 1> past = row_shifts();

// A frame with more changed rows than this is worked out whole.
constexpr int most_changed_rows = vga_rows * 3 / 4;
static_assert(vga_columns % sizeof(uint64_t) == 0);

struct frame_crc_state {
  uint8_t last[vga_memory_size];
  uint8_t difference[vga_memory_size];
  uint32_t crc = 0;
  bool known = false;
};
frame_crc_state state;

bool row_changed(const uint8_t* memory, int row) {
  size_t at = static_cast<size_t>(row) * vga_columns;
  return std::memcmp(memory + at, state.last + at, vga_columns) != 0;
}

// The CRC's change from rows [first, end), and the new rows kept.
uint32_t change_of_rows(const uint8_t* memory, int first, int end) {
  size_t at = static_cast<size_t>(first) * vga_columns;
  size_t size = static_cast<size_t>(end - first) * vga_columns;
  for (size_t i = at; i < at + size; i += sizeof(uint64_t)) {  // a row is whole words
    uint64_t old_word, new_word;
    std::memcpy(&old_word, state.last + i, sizeof old_word);
    std::memcpy(&new_word, memory + i, sizeof new_word);
    old_word ^= new_word;
    std::memcpy(state.difference + i, &old_word, sizeof old_word);
  }
  std::memcpy(state.last + at, memory + at, size);
  uint32_t zeros = multiply(0xFFFFFFFFu, past[end - first]) ^ 0xFFFFFFFFu;  // crc of `size` zeros
  uint32_t raw = recording_crc32(state.difference + at, size) ^ zeros;
  return multiply(past[vga_rows - end], raw);
}
}  // namespace

uint32_t recording_frame_crc(const uint8_t* memory) {
  bool changed[vga_rows];
  int changed_rows = 0;
  if (state.known)
    for (int row = 0; row < vga_rows; ++row)
      changed_rows += changed[row] = row_changed(memory, row);
  if (!state.known || changed_rows > most_changed_rows) {
    std::memcpy(state.last, memory, vga_memory_size);
    state.crc = recording_crc32(memory, vga_memory_size);
    state.known = true;
    return state.crc;
  }
  for (int row = 0; row < vga_rows;) {
    if (!changed[row]) {
      ++row;
      continue;
    }
    int end = row;
    while (end < vga_rows && changed[end]) ++end;
    state.crc ^= change_of_rows(memory, row, end);
    row = end;
  }
  return state.crc;
}
