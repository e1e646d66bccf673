#pragma once
// What stands in for the BIOS user timer tick (interrupt 0x1C), 1193182 / 65536 Hz.

using timer_tick_handler = void (*)();

inline constexpr double timer_tick_hz = 1193182.0 / 65536.0;

// From the next tick on, the handler runs once per tick beside the program.
void timer_tick_attach(timer_tick_handler handler);

// Once this returns, the handler does not run again.
void timer_tick_detach();
