#pragma once
// How the pieces of the desktop machine reach each other. Nothing outside
// platform/desktop includes this.
#include <cstdint>

#include "platform/desktop/rules/monotonic_clock.h"

// window.cpp: the window that shows the graphics memory.
bool window_open();  // false, after one line on standard error, when there is no display
void window_close();
bool window_is_open();
void window_show(const uint8_t* memory, const uint32_t colours[256]);
void window_toggle_fullscreen();
struct SDL_WindowEvent;
void window_event(const SDL_WindowEvent& event);  // shown, exposed or resized: draw it all again

// display.cpp: shows the graphics memory when a refresh has passed since it last did.
void display_refresh_if_due(int64_t now_ns);

// keys.cpp: takes in window and keyboard events and requests to stop.
void pump_events();
bool key_press_or_stop_waiting();
uint16_t take_key_press();  // 0 when only a request to stop waits

// signals.cpp: SIGINT and SIGTERM, noted by the handler and handled here later.
void catch_stop_signals();
int take_stop_signal();  // a signal that arrived since the last call, or 0

// console.cpp
void keep_standard_streams_open();
