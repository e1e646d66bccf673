#pragma once
// How the pieces of the desktop machine reach each other. Nothing outside
// platform/desktop includes this.
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/desktop/rules/monotonic_clock.h"

// Longer than any sound device takes to open, or to play out its last buffer
// and close; once the process begins to end, it is gone within this.
inline constexpr std::chrono::seconds device_limit{2};
// How long the show may take to end once asked to stop: its closing fade,
// under a second, then the end within device_limit.
inline constexpr std::chrono::seconds stop_limit{4};

// window.cpp: the window that shows the graphics memory.
bool window_open();  // false, after one line on standard error, when there is no display
void window_close();
bool window_is_open();
struct SDL_Window;
SDL_Window* open_window();  // the window, or nullptr
void window_show(const uint8_t* memory, const uint32_t colours[256]);
void window_toggle_fullscreen();
struct SDL_WindowEvent;
void window_event(const SDL_WindowEvent& event);  // shown, exposed or resized: draw it all again

// display_system.cpp: which display system SDL opens, and what the system offers it.
void choose_video_drivers();
// When none opened: where they were looked for (" at DISPLAY=:1"), and why.
struct no_display_reason {
  std::string where;
  std::string reason;
};
no_display_reason why_no_display();
bool no_graphics_card();  // OpenGL could only draw on the CPU

// display.cpp: shows the graphics memory when a refresh has passed since it last did.
void display_refresh_if_due(int64_t now_ns);

// keys.cpp: takes in window and keyboard events and requests to stop.
void pump_events();
bool key_press_or_stop_waiting();
uint16_t take_key_press();  // 0 when only a request to stop waits

// signals.cpp: the requests to stop, SIGINT, SIGTERM and closing the window,
// and the limits on the process's end.
void catch_stop_signals();
void request_stop_from_window();  // a second request ends the process at once
bool stop_requested();
// From now on the process ends within device_limit, with this status; a stop
// signal meanwhile ends it at once, by the signal.
void begin_ending(int status);
[[noreturn]] void end_by_signal(int number);  // async-signal-safe

// sound.cpp: closes the sound device, unless it does not let go within its
// time limit; then false, and the device is left as it is.
bool close_sound_device();
// The sound output's clock: how much sound the device has taken, in
// nanoseconds, from its opening to now_ns; -1 without a device.
int64_t sound_clock_ns(int64_t now_ns);

// console.cpp: where the closing lines go, and why the show cannot run.
void keep_standard_streams_open();
// A line on standard error; on Windows, where the show has none to read
// (started from Explorer), in a message box.
void tell_why_the_show_cannot_run(const std::string& line);
// The show left graphics mode: the window closes, unless the lines are to be
// shown in it (on Windows, started where there is no console).
void leave_graphics_mode();
