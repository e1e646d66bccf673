#include "tests/sound/held_note_module.h"

#include <cstddef>

std::vector<uint8_t> held_note_module(int patterns) {
  std::vector<uint8_t> module(1587 + 1152 * static_cast<size_t>(patterns), 0);
  // Sustained FM voice: both operators hold their level while keyed on.
  const uint8_t voice[12] = {0x21, 0x21, 0x00, 0x10, 0xF0, 0xF0, 0x07, 0x07, 0x00, 0, 0, 0};
  for (int i = 0; i < 12; ++i) module[i] = voice[i];
  module[1536] = 0;     // position 0 plays pattern 0
  module[1537] = 0xFF;  // then the song loops
  module[1587] = 58;    // row 0, channel 0: A in block 4
  return module;
}
