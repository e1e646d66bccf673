#pragma once
#include <cstdint>

// The next value of the run's noise generator, 0..32767. Its state starts at 1
// with the program and is never reset.
uint16_t noise_random();

// One frame of static straight into the frame buffer: 0 or 1 per pixel, 15
// pixels from each noise_random value, lowest bit first.
void fill_noise_frame();

// White static that fades to black; a key pressed meanwhile cuts it short and is taken.
void opening_static();
