#pragma once
#include <cstdint>

// The music player's four commands, as the show uses them.

// Looks for an FM chip; io_address 0 searches. True when one was found.
bool player_detect(uint16_t io_address);

// Stops any song, starts this module from its beginning and attaches to the timer tick.
// The module must pass hsc_module_fault and stay unchanged while it plays.
void player_start(const uint8_t* module, int16_t polling, int16_t chaining);

// From the next tick on, the volume sinks one of 63 steps per tick.
void player_fade();

// Detaches from the timer tick, then silences the chip.
void player_stop();

// One timer tick of playback. The timer calls it once started; a tool or test
// may call it by hand instead, as long as no timer is attached.
void player_tick();
