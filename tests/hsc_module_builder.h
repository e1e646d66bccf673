#pragma once
// HSC modules made for one behaviour each, for the tests, the fuzzer's seeds
// and the test programs' songs: every part is placed where hsc_module.h says.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "music/hsc_module.h"

struct test_module {
  std::vector<uint8_t> bytes;

  // Blank instruments and patterns; the order list plays pattern 0, then ends.
  explicit test_module(int patterns = 1)
      : bytes(hsc_header_size + hsc_pattern_size * static_cast<size_t>(patterns), 0) {
    order({0});
  }

  // Sets the order list from position 0; the positions after it hold `rest`.
  test_module& order(const std::vector<uint8_t>& entries, uint8_t rest = hsc_order_end) {
    for (size_t i = 0; i < hsc_order_length; ++i)
      bytes[hsc_order_offset + i] = i < entries.size() ? entries[i] : rest;
    return *this;
  }
  test_module& order_entry(int position, uint8_t entry) {
    bytes[hsc_order_offset + position] = entry;
    return *this;
  }
  test_module& event(int pattern, int row, int channel, uint8_t note, uint8_t effect) {
    uint8_t* e = bytes.data() + hsc_header_size + hsc_pattern_size * pattern + hsc_row_size * row +
                 hsc_event_size * channel;
    e[0] = note;
    e[1] = effect;
    return *this;
  }
  // The whole record, in the order of its fields.
  test_module& instrument(int n, std::initializer_list<uint8_t> record) {
    size_t i = 0;
    for (uint8_t b : record) bytes[hsc_instrument_size * n + i++] = b;
    return *this;
  }
  // One field of the record (hsc_record_...).
  test_module& instrument_field(int n, size_t field, uint8_t value) {
    bytes[hsc_instrument_size * n + field] = value;
    return *this;
  }
  const uint8_t* data() const { return bytes.data(); }
  size_t size() const { return bytes.size(); }
};
