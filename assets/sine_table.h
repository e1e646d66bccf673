#pragma once
#include <array>
#include <cstdint>

struct sine_pair {
  int16_t s;  // -256 sin(k * 3.14 / 128), truncated toward zero
  int16_t c;  //  256 cos(k * 3.14 / 128), truncated toward zero
};

// Worked out once when the program starts, before anything reads it.
extern const std::array<sine_pair, 256> sine_table;
