#include "music/hsc_module.h"

#include <cstdio>

namespace {

// The message of the last refusal; the caller reads it before asking again.
thread_local char fault_text[160];

const char* fault(const char* format, size_t a, size_t b = 0, size_t c = 0) {
  std::snprintf(fault_text, sizeof fault_text, format, a, b, c);
  return fault_text;
}

// Where play goes on after arriving at `position` from the position before it:
// a pattern entry is played where it stands, a jump or end leads elsewhere.
size_t played_after_arrival(const uint8_t* order, size_t position) {
  uint8_t entry = order[position];
  return hsc_order_jump(entry) ? hsc_jump_target(entry) : position;
}

}  // namespace

const char* hsc_module_fault(const uint8_t* bytes, size_t size) {
  if (size < hsc_header_size || (size - hsc_header_size) % hsc_pattern_size != 0)
    return fault("size %zu is not %zu + %zu x patterns", size, hsc_header_size, hsc_pattern_size);
  size_t patterns = (size - hsc_header_size) / hsc_pattern_size;
  if (patterns == 0) return "the module holds no pattern, but position 0 always plays one";

  // Walk the positions play can reach, exactly as the player moves: position 0
  // and every jump target are played as patterns without looking at the entry.
  const uint8_t* order = bytes + hsc_order_offset;
  bool visited[hsc_order_length] = {};
  size_t position = 0;
  while (!visited[position]) {
    visited[position] = true;
    if (order[position] >= patterns)
      return fault("order position %zu plays pattern %zu, but the module holds %zu patterns",
                   position, order[position], patterns);
    if (position + 1 == hsc_order_length)
      return fault(
          "order position %zu plays pattern %zu, and no end or jump follows it "
          "within the 51 positions",
          position, order[position]);
    position = played_after_arrival(order, position + 1);
  }
  return nullptr;
}
