#pragma once
// What the page (page/library.js) does for the web machine. The waits return
// to the browser's event loop and come back later (ASYNCIFY), so the show
// keeps its straight-line code.
#include <cstdint>

extern "C" {
// What the page needs to show the screen and play the sound, so that it
// restates none of it.
struct web_page_screen {
  const uint8_t* memory;            // columns x rows colour indices
  const uint8_t* colours;           // 256 x (red, green, blue), 6 bits each
  const uint8_t* eight_bit_levels;  // 64 entries: a 6-bit level as the display shows it
  int32_t columns, rows;
  int32_t refresh_numerator, refresh_denominator;  // seconds per retrace
  int32_t text_columns, text_rows;                 // the text mode's screen
  int32_t sound_rate;                              // samples a second of the chip's sound
};

// Where the page reads the screen from at each display refresh, the retrace
// clock's period, the text screen's size and the sound's rate; the switch to
// graphics mode starts the retrace clock.
void web_page_attach_screen(const web_page_screen* screen);

// A retrace has passed: the page shows the newest frame at its next refresh.
void web_page_frame_ready();

// Sleeps until the next retrace of the show's own clock, n x 359200 / 25175000 s
// after the switch to graphics mode, whatever the display's refresh.
void web_page_wait_retrace();

// Lets the browser breathe during a virtual-time run.
void web_page_yield();

// Sleeps until a key, a click or a touch arrives.
void web_page_wait_key();

// Keys, clicks and touches that arrived and were not taken yet.
int web_page_keys_waiting();
void web_page_take_key();

// 0x13 shows the picture, 3 the empty 80x25 text screen.
void web_page_video_mode(int mode);

// Text for the text screen.
void web_page_console(const char* text);

// Whether the browser can play the chip's sound here. Its output may start
// later than the show; the music then joins the show where it has got to.
int web_page_sound_available();

// Where the timer ticks must have got to, in samples since the switch to
// graphics mode: the music heard now, on the sound output's clock once it
// plays (on the retrace clock before), and how far ahead the writes must go.
double web_page_sound_clock();

// Chip writes for the sound output, pairs of (sample, register << 8 | value),
// and how far they reach: every write before the sample `until` has been
// sent (infinity: no more writes come). The output plays only that far;
// `count` may be 0. A pair whose
// register is web_chip_ramp_down_register, no register of the chip, begins
// the output's ramp down at its sample instead (a stop follows).
void web_page_send_chip_writes(const int32_t* pairs, int count, double until);
inline constexpr int web_chip_ramp_down_register = 0x100;

// The process ended.
void web_page_exit(int status);

// A virtual-time run ended: its WAV file's bytes come first, a part at a
// time (`size` bytes at `offset` of `total`), then the trace's text and the status.
void web_page_virtual_run_wav(const uint8_t* part, int size, double offset, double total);
void web_page_virtual_run_done(const char* trace, int trace_size, int status);

// A virtual-time run could go on to retrace `end`, past the `longest` a page
// runs: it is refused before it starts, and the program with it.
void web_page_virtual_run_refused(double end, double longest);

// A virtual-time run went on `limit` retraces after its last key without the
// show ending: it is stopped, and the program with it.
void web_page_virtual_run_stopped(double limit);
}
