#include "converters/manual_converter/help_text.h"

#include <set>

#include "converters/manual_converter/inline_spans.h"

namespace {
constexpr size_t width = 79;
constexpr size_t term_column = 2;
constexpr size_t text_column = 18;

// Sections that only the manual page carries; --help stays a screenful.
const std::set<std::string> manual_only = {"SYNOPSIS", "EXAMPLES", "ENVIRONMENT", "FILES",
                                           "SEE ALSO", "BUGS",     "AUTHORS"};

bool plain(const std::string& text, std::string& out, std::string& error) {
  std::vector<text_span> spans;
  if (!split_spans(text, spans, error)) return false;
  out = plain_text(spans);
  return true;
}

// Fills words into lines of at most `width` columns; the first line starts at
// `first_column` of `column`-indented text.
std::string wrapped(const std::string& text, size_t column, size_t first_column) {
  std::string out, word;
  size_t at = first_column;
  bool line_empty = true;
  auto put_word = [&] {
    if (word.empty()) return;
    if (!line_empty && at + 1 + word.size() > width) {
      out += "\n" + std::string(column, ' ');
      at = column;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    line_empty = false;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ')
      put_word();
    else
      word += c;
  }
  put_word();
  return out + "\n";
}

std::string heading(const std::string& title) {
  std::string out = title;
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out + ":\n";
}

bool write_block(const manual_block& block, std::string& help, std::string& error) {
  std::string text, term;
  if (!plain(block.text, text, error)) return false;
  switch (block.kind) {
    case block_kind::paragraph: help += wrapped(text, 0, 0); break;
    case block_kind::item:
      if (!plain(block.term, term, error)) return false;
      help += std::string(term_column, ' ') + term;
      if (term_column + term.size() + 2 <= text_column) {
        help += std::string(text_column - term_column - term.size(), ' ');
      } else {
        help += "\n" + std::string(text_column, ' ');
      }
      help += wrapped(text, text_column, text_column);
      break;
    case block_kind::code:
      for (const std::string& line : block.lines)
        help += std::string(term_column, ' ') + line + "\n";
      break;
  }
  return true;
}

bool write_section(const manual_section& section, bool titled, std::string& help,
                   std::string& error) {
  help += "\n";
  if (titled) help += heading(section.title);
  for (size_t i = 0; i < section.blocks.size(); ++i) {
    const manual_block& block = section.blocks[i];
    // Paragraphs stand apart; a list of items reads best packed together.
    bool packed =
        i > 0 && block.kind == block_kind::item && section.blocks[i - 1].kind == block_kind::item;
    if (i > 0 && !packed) help += "\n";
    if (!write_block(block, help, error)) return false;
  }
  return true;
}
}  // namespace

bool help_text(const manual_source& manual, std::string& help, std::string& error) {
  const manual_section* synopsis = find_section(manual, "SYNOPSIS");
  if (!synopsis) {
    error = "--help needs a SYNOPSIS section for its usage line";
    return false;
  }
  help.clear();
  for (const manual_block& block : synopsis->blocks) {
    std::string usage;
    if (!plain(block.text, usage, error)) return false;
    help += (help.empty() ? "usage: " : "       ") + usage + "\n";
  }
  for (const manual_section& section : manual.sections) {
    if (manual_only.count(section.title)) continue;
    if (!write_section(section, section.title != "DESCRIPTION", help, error)) return false;
  }
  return true;
}
