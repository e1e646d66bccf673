// No sound output yet on the headless machine: the show runs silent.
#include "../fm_chip.h"
#include "../timer_tick.h"

bool fm_chip_detect() { return false; }
void fm_chip_write(uint8_t, uint8_t) {}
void timer_tick_attach(timer_tick_handler) {}
void timer_tick_detach() {}
