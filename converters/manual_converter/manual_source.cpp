#include "converters/manual_converter/manual_source.h"

#include "converters/common/text_lines.h"

namespace {
const std::string indent = "    ";
const std::string fence = "```";

bool starts_with(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

bool parse_title_line(const std::string& line, manual_source& manual) {
  size_t open = line.find('(');
  size_t close = line.find(") -- ");
  if (open == std::string::npos || close == std::string::npos || open == 0 || close <= open + 1)
    return false;
  manual.name = line.substr(0, open);
  manual.section = line.substr(open + 1, close - open - 1);
  manual.summary = line.substr(close + 5);
  return !manual.summary.empty();
}

void append_text(std::string& text, const std::string& line) {
  if (!text.empty()) text += ' ';
  text += line;
}

struct parser {
  const std::vector<std::string>& lines;
  manual_source& manual;
  std::string& error;
  size_t at = 0;

  bool fail(const std::string& what) {
    error = "line " + std::to_string(at + 1) + ": " + what;
    return false;
  }

  bool code_block(manual_section& section) {
    manual_block block{block_kind::code, {}, {}, {}};
    for (++at; at < lines.size() && lines[at] != fence; ++at) block.lines.push_back(lines[at]);
    if (at == lines.size()) return fail("a code block is not closed by ```");
    ++at;
    section.blocks.push_back(block);
    return true;
  }

  // A paragraph, or an item when its second line is indented. Items may follow
  // one another without a blank line between them.
  bool text_block(manual_section& section) {
    manual_block block;
    if (starts_with(lines[at], indent))
      return fail("indented text belongs under an item's first line");
    if (at + 1 < lines.size() && starts_with(lines[at + 1], indent)) {
      block.kind = block_kind::item;
      block.term = lines[at++];
      for (; at < lines.size() && starts_with(lines[at], indent); ++at)
        append_text(block.text, lines[at].substr(indent.size()));
    } else {
      for (; at < lines.size() && !lines[at].empty() && !starts_with(lines[at], "## "); ++at) {
        if (starts_with(lines[at], indent)) return fail("a paragraph line is indented");
        append_text(block.text, lines[at]);
      }
    }
    section.blocks.push_back(block);
    return true;
  }

  bool run() {
    if (lines.empty() || !parse_title_line(lines[0], manual))
      return fail("the first line must be \"name(section) -- summary\"");
    at = 1;
    while (at < lines.size()) {
      const std::string& line = lines[at];
      if (line.empty()) {
        ++at;
      } else if (starts_with(line, "## ")) {
        manual.sections.push_back({line.substr(3), {}});
        ++at;
      } else if (manual.sections.empty()) {
        return fail("text before the first \"## \" section title");
      } else if (line == fence) {
        if (!code_block(manual.sections.back())) return false;
      } else if (!text_block(manual.sections.back())) {
        return false;
      }
    }
    if (manual.sections.empty()) return fail("no sections");
    return true;
  }
};
}  // namespace

bool parse_manual_source(const std::string& text, manual_source& manual, std::string& error) {
  std::vector<std::string> lines = split_lines(text);
  return parser{lines, manual, error}.run();
}

const manual_section* find_section(const manual_source& manual, const std::string& title) {
  for (const manual_section& section : manual.sections)
    if (section.title == title) return &section;
  return nullptr;
}
