#pragma once
// A small module for the sound tests: one held note on channel 0 from the
// first row on, with an order list that loops.
#include "tests/hsc_module_builder.h"

inline test_module held_note_module(int patterns) {
  test_module module{patterns};
  // Sustained FM voice: both operators hold their level while keyed on.
  module.order({0, hsc_order_end}, 0)
      .instrument(0, {0x21, 0x21, 0x00, 0x10, 0xF0, 0xF0, 0x07, 0x07, 0x00, 0, 0, 0})
      .event(0, 0, 0, 58, 0);  // row 0, channel 0: A in block 4
  return module;
}
