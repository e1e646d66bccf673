#pragma once
#include <cstdint>

// A counter that moves on by the difference of its last two values.
struct sweep {
  int16_t current;
  int16_t previous;
};

// Moves on by (current - previous), in 16 bits.
void step(sweep& s);

// Turns the sweep round: the next step goes the other way.
void reverse(sweep& s);
