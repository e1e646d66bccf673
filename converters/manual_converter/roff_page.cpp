#include "converters/manual_converter/roff_page.h"

#include "converters/manual_converter/inline_spans.h"

namespace {
// Backslashes and hyphens as roff wants them, so that options keep a real minus.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// A text line that begins with a dot or an apostrophe would be read as a request.
std::string text_line(const std::string& line) {
  if (!line.empty() && (line[0] == '.' || line[0] == '\'')) return "\\&" + line;
  return line;
}

bool marked_up(const std::string& text, std::string& out, std::string& error) {
  std::vector<text_span> spans;
  if (!split_spans(text, spans, error)) return false;
  out.clear();
  for (const text_span& span : spans) {
    switch (span.style) {
      case span_style::plain: out += escaped(span.text); break;
      case span_style::bold:
      case span_style::code: out += "\\fB" + escaped(span.text) + "\\fR"; break;
      case span_style::italic: out += "\\fI" + escaped(span.text) + "\\fR"; break;
    }
  }
  out = text_line(out);
  return true;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool write_block(const manual_block& block, std::string& page, std::string& error) {
  std::string text, term;
  if (!marked_up(block.text, text, error)) return false;
  switch (block.kind) {
    case block_kind::paragraph: page += ".PP\n" + text + "\n"; break;
    case block_kind::item:
      if (!marked_up(block.term, term, error)) return false;
      page += ".TP\n" + term + "\n" + text + "\n";
      break;
    case block_kind::code:
      page += ".PP\n.RS 4\n.nf\n";
      for (const std::string& line : block.lines) page += text_line(escaped(line)) + "\n";
      page += ".fi\n.RE\n";
      break;
  }
  return true;
}
}  // namespace

bool roff_page(const manual_source& manual, const std::string& package, std::string& page,
               std::string& error) {
  const char* shelf = manual.section == "6" ? "Games" : "User Commands";
  page = ".\\\" Generated at build time from the manual's source; edit that instead.\n";
  page += ".TH \"" + escaped(upper(manual.name)) + "\" \"" + manual.section + "\" \"\" \"" +
          escaped(package) + "\" \"" + shelf + "\"\n";
  page += ".SH NAME\n" + escaped(manual.name) + " \\- " + escaped(manual.summary) + "\n";
  for (const manual_section& section : manual.sections) {
    page += ".SH \"" + escaped(section.title) + "\"\n";
    for (const manual_block& block : section.blocks)
      if (!write_block(block, page, error)) return false;
  }
  return true;
}
