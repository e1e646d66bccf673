#pragma once
// A chip stand-in that records what the player writes to it.
#include <cstdint>
#include <utility>
#include <vector>

// Every register write since the last clear, in order, and each register's last value.
struct chip_record {
  std::vector<std::pair<uint8_t, uint8_t>> writes;
  int registers[256];      // -1: not written since the last clear
  uint8_t chip[256] = {};  // what the chip holds

  chip_record() { clear(); }
  void clear() {
    writes.clear();
    for (int& r : registers) r = -1;
  }
  void write(uint8_t reg, uint8_t value) {
    writes.emplace_back(reg, value);
    registers[reg] = value;
    chip[reg] = value;
  }
  bool wrote(uint8_t reg) const { return registers[reg] >= 0; }
};
