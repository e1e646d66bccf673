#pragma once
// A manual page's source: the one text that both the installed man page and
// the program's --help are made from.
//
// The first line is "name(section) -- summary". A line "## TITLE" starts a
// section. Within one, blank lines separate blocks:
//   - a paragraph: lines of running text;
//   - an item: a first line (the term, such as an option and its value) and
//     lines indented by four blanks (what it means); items need no blank
//     line between them;
//   - a code block: lines between two lines of three backquotes, kept as they are.
// Inline, **bold** and `code` show in bold, *name* in italics; \* is a star.
#include <string>
#include <vector>

enum class block_kind { paragraph, item, code };

struct manual_block {
  block_kind kind = block_kind::paragraph;
  std::string term;                // items only
  std::string text;                // paragraph and item text, lines joined by blanks
  std::vector<std::string> lines;  // code only
};

struct manual_section {
  std::string title;
  std::vector<manual_block> blocks;
};

struct manual_source {
  std::string name;
  std::string section;
  std::string summary;
  std::vector<manual_section> sections;
};

// On a fault returns false with `error` naming the line and what is wrong.
bool parse_manual_source(const std::string& text, manual_source& manual, std::string& error);

// The section titled `title`, or nullptr.
const manual_section* find_section(const manual_source& manual, const std::string& title);
