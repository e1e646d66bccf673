#include "converters/manual_converter/inline_spans.h"

namespace {
struct marker {
  const char* text;
  span_style style;
};
// Longest first, so that ** is not read as two *.
const marker markers[] = {
    {"**", span_style::bold}, {"`", span_style::code}, {"*", span_style::italic}};

const marker* marker_at(const std::string& text, size_t at) {
  for (const marker& m : markers)
    if (text.compare(at, std::char_traits<char>::length(m.text), m.text) == 0) return &m;
  return nullptr;
}
}  // namespace

bool split_spans(const std::string& text, std::vector<text_span>& spans, std::string& error) {
  spans.clear();
  std::string plain;
  auto flush = [&] {
    if (!plain.empty()) spans.push_back({span_style::plain, plain});
    plain.clear();
  };
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '*') {
      plain += '*';
      at += 2;
      continue;
    }
    const marker* m = marker_at(text, at);
    if (!m) {
      plain += text[at++];
      continue;
    }
    size_t length = std::char_traits<char>::length(m->text);
    size_t end = text.find(m->text, at + length);
    if (end == std::string::npos || end == at + length) {
      error = std::string("unclosed ") + m->text + " in \"" + text + "\"";
      return false;
    }
    flush();
    spans.push_back({m->style, text.substr(at + length, end - at - length)});
    at = end + length;
  }
  flush();
  return true;
}

std::string plain_text(const std::vector<text_span>& spans) {
  std::string text;
  for (const text_span& span : spans) text += span.text;
  return text;
}
