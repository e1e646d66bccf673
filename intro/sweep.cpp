/*
 * Moves a counter on by its last difference; reversing swaps the two values, so {5, 4} becomes {4,
 * 5} and steps to {3, 4}.
 */
#include "intro/sweep.h"

void step(sweep& s) {
  auto next = static_cast<int16_t>(s.current + static_cast<int16_t>(s.current - s.previous));
  s.previous = s.current;
  s.current = next;
}

void reverse(sweep& s) {
  int16_t held = s.current;
  s.current = s.previous;
  s.previous = held;
}
