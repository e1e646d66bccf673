#include "converters/page_maker/page_template.h"

std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool fill_page_template(const std::string& page, const page_values& values, std::string& filled,
                        std::string& error) {
  filled.clear();
  size_t at = 0;
  for (;;) {
    size_t open = page.find('@', at);
    if (open == std::string::npos) break;
    size_t close = page.find('@', open + 1);
    std::string name = close == std::string::npos ? "" : page.substr(open + 1, close - open - 1);
    bool is_name =
        !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
    if (!is_name) {  // an @ of the text itself, such as in an address
      filled += page.substr(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    auto value = values.find(name);
    if (value == values.end()) {
      error = "the page names @" + name + "@, which has no value";
      return false;
    }
    filled += page.substr(at, open - at) + html_escaped(value->second);
    at = close + 1;
  }
  filled += page.substr(at);
  return true;
}
