#pragma once
// For checks made inside a child process run by a death test: a broken fact
// ends the child with a message that the parent's expectation shows.
#include <cstdio>
#include <cstdlib>

inline void require(bool fact, const char* what) {
  if (fact) return;
  std::fprintf(stderr, "violated: %s\n", what);
  std::fflush(stderr);
  std::_Exit(99);
}
