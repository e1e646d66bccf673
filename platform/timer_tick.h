#pragma once
// What stands in for the BIOS user timer tick (interrupt 0x1C), 1193182 / 65536 Hz.
#include <cstdint>

using timer_tick_handler = void (*)();

inline constexpr double timer_tick_hz = 1193182.0 / 65536.0;

// The tick's period, 65536 / 1193182 s, as an exact reduced fraction.
inline constexpr int64_t timer_tick_period_numerator = 32768;
inline constexpr int64_t timer_tick_period_denominator = 596591;

// Tick k (from 1) falls k periods after the attach. It runs just before the
// first sample whose time is at or after its own, so this is the number of
// samples that sound before it: ceil(k * rate * 65536 / 1193182), exact in
// integers (k up to about 5e9 at 48000 Hz, some eight years of ticks).
constexpr int64_t timer_tick_first_sample(int64_t k, int64_t rate) {
  int64_t scaled = k * rate * timer_tick_period_numerator;
  return (scaled + timer_tick_period_denominator - 1) / timer_tick_period_denominator;
}

// From the next tick on, the handler runs once per tick beside the program.
void timer_tick_attach(timer_tick_handler handler);

// Once this returns, the handler does not run again.
void timer_tick_detach();
