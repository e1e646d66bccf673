#pragma once
// Complaints about a score, each with the line it concerns (0 = the score as
// a whole), printed in the usual file:line: form so editors can jump there.
#include <string>
#include <vector>

struct diagnostics {
  std::string path;
  std::vector<std::string> messages;

  void add(int line, const std::string& text);
  bool empty() const { return messages.empty(); }
  void print() const;
};

// A byte as complaints write it: 0x0E.
std::string hex_byte(int value);
