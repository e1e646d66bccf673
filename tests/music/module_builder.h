#pragma once
// Small modules made for one behaviour each, and a chip stand-in that records
// what the player writes to it.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "music/hsc_module.h"

struct test_module {
  std::vector<uint8_t> bytes;

  // Zero instruments and patterns; the order list plays pattern 0, then ends.
  explicit test_module(int patterns = 1)
      : bytes(hsc_header_size + hsc_pattern_size * patterns, 0) {
    order({0, 0xFF});
  }

  // Sets the order list from position 0; the positions after it hold ends.
  test_module& order(std::initializer_list<uint8_t> entries) {
    uint8_t* list = bytes.data() + hsc_order_offset;
    for (size_t i = 0; i < hsc_order_length; ++i) list[i] = 0xFF;
    size_t i = 0;
    for (uint8_t e : entries) list[i++] = e;
    return *this;
  }
  test_module& order_entry(int position, uint8_t entry) {
    bytes[hsc_order_offset + position] = entry;
    return *this;
  }
  test_module& event(int pattern, int row, int channel, uint8_t note, uint8_t effect) {
    uint8_t* e = bytes.data() + hsc_header_size + hsc_pattern_size * pattern + hsc_row_size * row + hsc_event_size * channel;
    e[0] = note;
    e[1] = effect;
    return *this;
  }
  test_module& instrument(int n, std::initializer_list<uint8_t> record) {
    size_t i = 0;
    for (uint8_t b : record) bytes[hsc_instrument_size * n + i++] = b;
    return *this;
  }
  test_module& instrument_byte(int n, int index, uint8_t value) {
    bytes[hsc_instrument_size * n + index] = value;
    return *this;
  }
  const uint8_t* data() const { return bytes.data(); }
};

// Every register write since the last clear, in order, and each register's last value.
struct chip_record {
  std::vector<std::pair<uint8_t, uint8_t>> writes;
  int registers[256];    // -1: not written since the last clear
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
