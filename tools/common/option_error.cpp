#include "tools/common/option_error.h"

#include <cstdio>

bool option_error(const char* tool, const char* what, const char* value) {
  std::fprintf(stderr, "%s: %s: %s (see --help)\n", tool, what, value);
  return false;
}
