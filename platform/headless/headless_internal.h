#pragma once
// Between the headless machine's clock and its sound.

// Renders the sound (and runs the timer ticks that fall in it) up to the
// moment of the n-th retrace.
void headless_sound_run_until_retrace(long n);

// The process is about to end: hand over what is still held.
void headless_sound_finish();
