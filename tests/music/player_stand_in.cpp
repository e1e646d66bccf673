// A stand-in player that records the commands music control gives it.
#include "tests/music/player_stand_in.h"

#include "music/player_commands.h"

namespace stand_in_player {
bool chip_found = false;
std::vector<std::string> calls;
// Holds the caller's pointer, not a copy of the module, so a test can check it but the bytes stay
// the caller's.
const uint8_t* started_module = nullptr;
}  // namespace stand_in_player

using namespace stand_in_player;

bool player_detect(uint16_t io_address) {
  // Numbers are logged in decimal: an io_address of 0x388 gives "detect 904".
  calls.push_back("detect " + std::to_string(io_address));
  return chip_found;
}
void player_start(const uint8_t* module, int16_t polling, int16_t chaining) {
  started_module = module;
  calls.push_back("start " + std::to_string(polling) + " " + std::to_string(chaining));
}
void player_fade() { calls.push_back("fade"); }
void player_stop() { calls.push_back("stop"); }
// Ticks leave no entry in calls.
void player_tick() {}
