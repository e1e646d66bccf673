#include "converters/score_compiler/diagnostics.h"

#include <cstdio>

void diagnostics::add(int line, const std::string& text) {
  std::string where = path;
  if (line > 0) where += ":" + std::to_string(line);
  messages.push_back(where + ": " + text);
}

void diagnostics::print() const {
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
}
