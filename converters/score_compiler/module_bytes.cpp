/*
 * Checks that a score has the shape the module needs, then copies its instruments, order list and
 * patterns into one flat byte vector. Both checks finish before the vector is touched, so a
 * refused score leaves it unchanged.
 */
#include "converters/score_compiler/module_bytes.h"

#include <string>

int pattern_count(const score& song, diagnostics& problems) {
  int count = 0;
  while (count < pattern_limit && song.patterns[count].defined) ++count;
  // Only a pattern defined beyond the first missing one is a gap. With 0, 1 and 3 defined, count
  // is 2 and the complaint points at pattern 3.
  for (int p = count; p < pattern_limit; ++p) {
    if (!song.patterns[p].defined) continue;
    problems.add(song.patterns[p].line,
                 "pattern " + std::to_string(p) +
                     " leaves a gap: patterns are numbered 0 to N-1, and pattern " +
                     std::to_string(count) + " is missing");
    return -1;
  }
  return count;
}

bool build_module(const score& song, std::vector<uint8_t>& module, diagnostics& problems) {
  // The list may already hold complaints from earlier steps; only those added here make the layout
  // fail.
  size_t errors_before = problems.messages.size();
  int patterns = pattern_count(song, problems);
  if (song.order.size() != order_length)
    problems.add(song.order_line, "the order list has " + std::to_string(song.order.size()) +
                                      " positions; it must have " + std::to_string(order_length));
  if (patterns < 0 || problems.messages.size() != errors_before) return false;

  // Sets the exact size and clears old contents, so the loops below can write by index.
  module.assign(patterns_offset + patterns * pattern_size, 0);
  for (int i = 0; i < instrument_count; ++i)
    for (int b = 0; b < instrument_record_size; ++b)
      module[i * instrument_record_size + b] = song.instruments[i].bytes[b];
  for (int position = 0; position < order_length; ++position)
    module[order_offset + position] = song.order[position].value;
  for (int p = 0; p < patterns; ++p)
    for (int row = 0; row < pattern_rows; ++row)
      for (int channel = 0; channel < channel_count; ++channel) {
        const score_event& event = song.patterns[p].rows[row][channel];
        int at = patterns_offset + p * pattern_size + row * int{hsc_row_size} +
                 channel * int{hsc_event_size};
        module[at] = event.note;
        module[at + 1] = event.effect;
      }
  return true;
}
