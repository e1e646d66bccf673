#pragma once
#include <cstdint>

// The next value of the run's noise generator, 0..32767.
uint16_t noise_random();

// White static that fades to black; a key pressed meanwhile cuts it short and is taken.
void opening_static();
