/*
 * Gathers complaints as finished lines of text, in the order they were found, and prints them to
 * stderr on request.
 */
#include "converters/score_compiler/diagnostics.h"

#include <cstdio>

void diagnostics::add(int line, const std::string& text) {
  std::string where = path;
  if (line > 0) where += ":" + std::to_string(line);
  messages.push_back(where + ": " + text);
}

std::string hex_byte(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

void diagnostics::print() const {
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
}
