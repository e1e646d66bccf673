#include "bench/music/bench_machine.h"

#include "platform/fm_chip.h"

opl_emulator* bench_chip = nullptr;

namespace {
timer_tick_handler attached = nullptr;
}

timer_tick_handler bench_tick_handler() { return attached; }

bool fm_chip_detect() { return true; }

void fm_chip_write(uint8_t reg, uint8_t value) {
  if (bench_chip) opl_emulator_write(bench_chip, reg, value);
}

void fm_chip_ramp_down() {}

void timer_tick_attach(timer_tick_handler handler) { attached = handler; }
void timer_tick_detach() { attached = nullptr; }
