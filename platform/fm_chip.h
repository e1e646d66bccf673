#pragma once
// What stands in for an OPL2 FM chip on a sound card.
#include <cstdint>

// True when a chip can be played on: here, an emulated chip with a sound output.
bool fm_chip_detect();

// One register write: the index to the address port, then the value to the data port.
void fm_chip_write(uint8_t reg, uint8_t value);

// The sound is about to be cut off: the card's output takes it down to
// silence over a few milliseconds from now, and the writes made meanwhile
// reach the chip as that ramp ends (platform/chip_output.h).
void fm_chip_ramp_down();
