#pragma once
// The emulated chip as a machine's sound output plays it: the chip, then an
// output stage that can take the sound down to silence over a few
// milliseconds. The chip cuts its sound off at once when the player stops it,
// which the speaker gives as a click; the ramp plays the sound as it went on,
// fading, and only then lets the stop's writes reach the chip. Every machine
// (the headless one, the desktop's audio callback, the page's audio worklet)
// plays its chip through this, so all three end alike.
#include <cstdint>

struct chip_output;

// The ramp's length: short enough that the stop still sounds at once.
inline constexpr int chip_output_ramp_milliseconds = 5;

// A chip just after power-on, rendering at `rate` samples per second.
chip_output* chip_output_create(int rate);
void chip_output_destroy(chip_output* output);

// A register write: at once, or while a ramp plays, held back until it ends.
void chip_output_write(chip_output* output, uint8_t reg, uint8_t value);

// From the next sample on the output ramps down to silence and stays silent
// to the end of the render that finishes the ramp; the writes made in the
// meantime reach the chip, in order, at the start of the next render, which
// stays silent for a millisecond more while the chip settles. So a stop's
// writes that straddle a render (the desktop's audio callback runs beside
// the program) still all arrive together, after the ramp. A ramp already
// under way goes on.
void chip_output_ramp_down(chip_output* output);

// Samples the ramp under way still has to play; 0 when there is none.
int chip_output_ramp_left(const chip_output* output);

// The next `count` samples of the output.
void chip_output_render(chip_output* output, int16_t* samples, int count);
