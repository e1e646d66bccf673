#pragma once
// An emulated FM chip rendered to 16-bit mono samples. This adapter is the
// only place that knows which emulator library does the work.
#include <cstdint>

struct opl_emulator;

// A chip just after power-on, rendering at `rate` samples per second.
opl_emulator* opl_emulator_create(int rate);
void opl_emulator_destroy(opl_emulator* chip);

void opl_emulator_write(opl_emulator* chip, uint8_t reg, uint8_t value);

// The next `count` samples of the chip's output.
void opl_emulator_render(opl_emulator* chip, int16_t* samples, int count);
