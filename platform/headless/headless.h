#pragma once
// Controls of the headless machine, for the recorder and the tests. Time is
// virtual: each vga_wait_retrace advances it by one refresh of the 320x200
// mode (vga.h gives its length) without waiting, and key presses come from a script.
#include <cstdint>
#include <functional>

// A key press that arrives right after the n-th call of vga_wait_retrace returns;
// n = 0 means it is already waiting when the show starts. May repeat.
void headless_schedule_key(long after_retrace);

// A run on a key script that still goes on this many retraces after its last
// key will never end by itself: the recorder and the page stop it there.
inline constexpr long headless_key_script_limit = 200000;

// Calls of vga_wait_retrace made so far.
long headless_retrace_count();

// Key presses scheduled but not yet arrived.
long headless_keys_pending_arrival();

// Called at every vga_wait_retrace before it waits, with the call's number
// (from 1), the graphics memory and the colour table as last loaded.
using headless_retrace_observer =
    std::function<void(long n, const uint8_t* memory, const uint8_t* colours)>;
void headless_on_retrace(headless_retrace_observer observer);

// Called with each text the show writes to its console, which then goes
// there instead of to standard output: a tool says where the closing lines
// go, and finds out whether they got there.
void headless_on_console(std::function<void(const char* text)> observer);

// Called by process_exit with the show's status before the process ends.
// A test may throw from it to get control back.
void headless_on_exit(std::function<void(int status)> observer);

// The display's state, for tests: the video mode last set and the colour table.
int headless_video_mode();
const uint8_t* headless_colour_table();

// Makes the next `count` heap allocations fail, so tests can reach that path.
void headless_fail_allocations(int count);

// The show's sound as the headless machine renders it in virtual time: 16-bit
// mono samples at headless_sound_rate, handed over in order as they are made.
// Sample i sounds at i / headless_sound_rate s after the switch to graphics mode.
inline constexpr int headless_sound_rate = 48000;
using headless_sound_observer = std::function<void(const int16_t* samples, long count)>;
void headless_on_sound(headless_sound_observer observer);
