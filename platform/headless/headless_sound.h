#pragma once
// The headless machine's sound for tools and tests, beside headless.h: the
// timer ticks and the chip run in virtual time, and what the chip is told
// can be watched. The tick grid starts at virtual time 0, where the show
// switches to graphics mode and starts the music.
#include <cstdint>
#include <functional>

// A moment of virtual time: numerator / denominator seconds after time 0.
struct virtual_moment {
  int64_t numerator;
  int64_t denominator;
};

virtual_moment headless_retrace_moment(long n);  // the n-th retrace
virtual_moment headless_tick_moment(long k);     // the k-th timer tick

// Runs, in time order, every timer tick due before `moment` and renders every
// sample that sounds before it. Each tick runs just before the first sample at
// or after its time; a tick falling exactly on `moment` is left for later, so
// whatever the caller does at that moment comes first.
void headless_sound_run_until(virtual_moment moment);

// Samples whose moment has passed, made or only counted: a chip write made
// now sounds from this sample on.
int64_t headless_sound_samples_passed();

// Renders what the sound output still has to play once the show has ended,
// past the moment it ended: the ramp a stop began (platform/chip_output.h).
void headless_sound_play_out();

// From now on the machine has no FM chip, as a PC without a sound card.
void headless_sound_without_chip();

// Called at every chip register write with the tick it belongs to: 0 before
// the first tick ran, k within the k-th tick, and the last tick that ran plus
// one for writes made between ticks after that (so player_stop's writes).
using headless_chip_write_observer = std::function<void(long tick, uint8_t reg, uint8_t value)>;
void headless_on_chip_write(headless_chip_write_observer observer);

// Called when a stop begins the output's ramp down (fm_chip_ramp_down), before
// the stop's writes, at the sample headless_sound_samples_passed gives.
void headless_on_chip_ramp_down(std::function<void()> observer);
