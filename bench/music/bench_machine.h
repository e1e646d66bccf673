#pragma once
// The benchmarks' own stand-in for the timer tick and the FM chip: the tick
// is run by hand, and the chip is an emulator or, to weigh the player alone,
// nothing at all.
#include "platform/opl_emulator.h"
#include "platform/timer_tick.h"

// Where the player's writes go; null drops them.
extern opl_emulator* bench_chip;

// The handler the player attached, or null.
timer_tick_handler bench_tick_handler();
