#include "tools/common/whole_number.h"

bool parse_whole_number(std::string_view text, long& value, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return false;
  long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  value = result;
  return true;
}
