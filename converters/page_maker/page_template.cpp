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

namespace {
// The page without the lines that begin "@?name@" where name's value is
// empty, and without that mark on the others.
bool keep_lines_with_values(const std::string& page, const page_values& values, std::string& kept,
                            std::string& error) {
  kept.clear();
  for (size_t at = 0; at < page.size();) {
    size_t end = page.find('\n', at);
    end = end == std::string::npos ? page.size() : end + 1;
    std::string line = page.substr(at, end - at);
    at = end;
    size_t close = line.rfind("@?", 0) == 0 ? line.find('@', 2) : std::string::npos;
    if (close == std::string::npos) {
      kept += line;
      continue;
    }
    std::string name = line.substr(2, close - 2);
    auto value = values.find(name);
    if (value == values.end()) {
      error = "the page names @?" + name + "@, which has no value";
      return false;
    }
    if (!value->second.empty()) kept += line.substr(close + 1);
  }
  return true;
}
}  // namespace

bool fill_page_template(const std::string& template_text, const page_values& values,
                        std::string& filled, std::string& error) {
  std::string page;
  if (!keep_lines_with_values(template_text, values, page, error)) return false;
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
