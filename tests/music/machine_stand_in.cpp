#include "tests/music/machine_stand_in.h"

#include "platform/fm_chip.h"

namespace stand_in {
bool chip_present = true;
chip_record chip;
timer_tick_handler attached = nullptr;
std::vector<std::string> events;

void reset() {
  chip_present = true;
  chip = chip_record{};
  attached = nullptr;
  events.clear();
}
}  // namespace stand_in

using namespace stand_in;

bool fm_chip_detect() { return chip_present; }
void fm_chip_write(uint8_t reg, uint8_t value) { chip.write(reg, value); }
void fm_chip_ramp_down() {
  events.push_back("ramp down after " + std::to_string(chip.writes.size()));
}

void timer_tick_attach(timer_tick_handler handler) {
  events.push_back("attach after " + std::to_string(chip.writes.size()));
  attached = handler;
}

void timer_tick_detach() {
  events.push_back("detach after " + std::to_string(chip.writes.size()));
  attached = nullptr;
}
