#pragma once
// What a score describes: instrument records, the order list and the
// patterns, each remembering the score line it came from so that every
// complaint can point at it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/hsc_module.h"

// The module's layout, in the int the compiler counts in.
inline constexpr int instrument_count = int{hsc_instrument_count};
inline constexpr int instrument_record_size = int{hsc_instrument_size};
inline constexpr int order_length = int{hsc_order_length};
inline constexpr int pattern_rows = int{hsc_pattern_rows};
inline constexpr int channel_count = hsc_channels;
inline constexpr int pattern_size = int{hsc_pattern_size};
inline constexpr int pattern_limit = int{hsc_pattern_limit};

struct score_instrument {
  bool defined = false;
  int line = 0;
  std::array<uint8_t, instrument_record_size> bytes{};
};

struct order_entry {
  uint8_t value = 0;
  int line = 0;
};

struct score_event {
  uint8_t note = 0;
  uint8_t effect = 0;
};

struct score_pattern {
  bool defined = false;
  int line = 0;
  std::array<std::array<score_event, channel_count>, pattern_rows> rows{};
  std::array<int, pattern_rows> row_lines{};  // 0 where the score leaves a row out
};

struct score {
  std::string path;
  std::array<score_instrument, instrument_count> instruments;
  std::vector<order_entry> order;
  int order_line = 0;
  std::array<score_pattern, pattern_limit> patterns;
};
