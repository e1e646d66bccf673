#pragma once
// The inline markup of a manual's running text: **bold**, `code`, *italics*.
#include <string>
#include <vector>

enum class span_style { plain, bold, code, italic };

struct text_span {
  span_style style = span_style::plain;
  std::string text;
};

// On an unclosed marker returns false with `error` quoting the text.
bool split_spans(const std::string& text, std::vector<text_span>& spans, std::string& error);

// The text without its markup, as --help shows it.
std::string plain_text(const std::vector<text_span>& spans);
