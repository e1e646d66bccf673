#include "assets/sine_table.h"

#include <cmath>

namespace {
// The angle steps by 3.14 / 128, not by pi / 128: the table's values follow that.
std::array<sine_pair, 256> make_sine_table() {
  std::array<sine_pair, 256> table{};
  for (int k = 0; k < 256; ++k) {
    double angle = k * 3.14 / 128.0;
    table[k].s = static_cast<int16_t>(std::trunc(-256.0 * std::sin(angle)));
    table[k].c = static_cast<int16_t>(std::trunc(256.0 * std::cos(angle)));
  }
  return table;
}
}  // namespace

const std::array<sine_pair, 256> sine_table = make_sine_table();
