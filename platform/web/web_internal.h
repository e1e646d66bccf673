#pragma once
// Between the web machine's parts.

// True when the page gave a key script: the show runs on the headless
// machine's virtual time and its outputs are handed to the page.
bool web_virtual_time();

// Live sound: finds out whether the page can play sound, before the music starts.
void web_live_sound_start();

// Live sound: brings the chip's writes up to the sound output's clock, a
// little ahead of what it plays.
void web_live_sound_catch_up();

// Live sound at the end: every write made so far goes to the output.
void web_live_sound_finish();

// A virtual-time run collects its trace and sound from the start.
void web_virtual_run_start();

// It ends: the outputs go to the page.
void web_virtual_run_end(int status);
