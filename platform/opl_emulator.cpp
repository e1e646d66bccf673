#include "platform/opl_emulator.h"

#include <adplug/nemuopl.h>

#include <algorithm>

// The emulator is an OPL3; left in its power-on OPL2 mode it plays an OPL2's
// registers and sends every channel to both outputs. It renders interleaved
// stereo, of which the left side is kept.
struct opl_emulator {
  explicit opl_emulator(int rate) : core(rate) {}
  CNemuopl core;
};

opl_emulator* opl_emulator_create(int rate) { return new opl_emulator(rate); }

void opl_emulator_destroy(opl_emulator* chip) { delete chip; }

void opl_emulator_write(opl_emulator* chip, uint8_t reg, uint8_t value) {
  chip->core.write(reg, value);
}

void opl_emulator_render(opl_emulator* chip, int16_t* samples, int count) {
  constexpr int chunk = 512;
  short stereo[2 * chunk];
  while (count > 0) {
    int n = std::min(count, chunk);
    chip->core.update(stereo, n);
    for (int i = 0; i < n; ++i) samples[i] = stereo[2 * i];
    samples += n;
    count -= n;
  }
}
