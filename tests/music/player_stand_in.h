#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stand_in_player {
extern bool chip_found;                 // what player_detect answers
extern std::vector<std::string> calls;  // every command, in order
extern const uint8_t* started_module;
}  // namespace stand_in_player
