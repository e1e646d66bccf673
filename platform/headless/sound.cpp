// No sound output yet on the headless machine: the show runs silent.
#include "../fm_chip.h"
#include "../timer_tick.h"
#include "headless.h"
#include "sound_clock.h"

bool fm_chip_detect() { return false; }
void fm_chip_write(uint8_t, uint8_t) {}
void timer_tick_attach(timer_tick_handler) {}
void timer_tick_detach() {}
void headless_on_sound(headless_sound_observer) {}
void headless_sound_run_until_retrace(long) {}
void headless_sound_finish() {}
