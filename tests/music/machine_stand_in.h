#pragma once
// A stand-in for the FM chip and the timer tick, linked in place of a platform.
#include <string>
#include <vector>

#include "platform/timer_tick.h"
#include "tests/music/chip_record.h"

namespace stand_in {
extern bool chip_present;
extern chip_record chip;
extern timer_tick_handler attached;  // nullptr while detached
// "attach", "detach" and "ramp down", each with the number of chip writes made before it.
extern std::vector<std::string> events;
void reset();
}  // namespace stand_in
