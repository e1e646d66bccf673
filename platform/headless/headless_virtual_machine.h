#pragma once
// The headless machine's core in virtual time: the retrace count, the scripted
// keys and the observers. The headless platform is this core and memory; a
// web page run on a key script is this core behind the page.
#include <cstdint>

// One retrace wait: the clock moves on one refresh, the sound and timer ticks
// catch up with it, the observers see the screen, and keys due arrive.
void virtual_machine_retrace(const uint8_t* memory, const uint8_t* colours);

// Whether a key press waits; taking one returns false when none does.
bool virtual_machine_key_waiting();
bool virtual_machine_take_key();

// The status a run ends with when the show waits for a key with none
// waiting: a script's keys arrive only between retraces, so the wait would
// never end.
inline constexpr int virtual_machine_no_key_status = 3;

// The process ends with this status: the sound is handed over up to the last
// retrace, then the exit observers run.
void virtual_machine_exit(int status);
