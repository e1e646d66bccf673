#include "converters/text_art_converter/text_art.h"

#include <cstddef>
#include <cstdio>

#include "converters/common/text_lines.h"
#include "converters/text_art_converter/code_page_437.h"

namespace {
bool decode_utf8(const std::string& text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = text[i];
    int more = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : -1;
    if (more < 0 || lead > 0xf4 || i + more + 1 > text.size()) return false;
    char32_t c = more == 0 ? lead : lead & (0x3f >> more);
    for (int k = 1; k <= more; ++k) {
      unsigned char next = text[i + k];
      if ((next & 0xc0) != 0x80) return false;
      c = c << 6 | (next & 0x3f);
    }
    bool overlong = (more == 2 && c < 0x800) || (more == 3 && c < 0x10000);
    if (overlong || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) return false;
    out += c;
    i += more + 1;
  }
  return true;
}

std::string encode_utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += {static_cast<char>(0xc0 | c >> 6), static_cast<char>(0x80 | (c & 0x3f))};
  } else if (c < 0x10000) {
    out += {static_cast<char>(0xe0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3f)),
            static_cast<char>(0x80 | (c & 0x3f))};
  } else {
    out += {static_cast<char>(0xf0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3f)),
            static_cast<char>(0x80 | (c >> 6 & 0x3f)), static_cast<char>(0x80 | (c & 0x3f))};
  }
  return out;
}

// "’" (U+2019): the character as the reader's editor shows it, and its number.
std::string character_name(char32_t c) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  bool printable = c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0);
  return (printable ? "\"" + encode_utf8(c) + "\" (" : "(") + number + ")";
}

bool is_field_name(const std::u32string& name) {
  if (name.empty()) return false;
  for (char32_t c : name) {
    if (!(c >= U'a' && c <= U'z') && c != U'_') return false;
  }
  return true;
}

// A field grown by `grown` columns (negative: shrunk) ends at `end`: the
// first gap of two or more blanks after it gives up or takes the difference,
// so text after that gap keeps its column. False where the gap is too narrow
// to leave a blank; text with no gap after it just moves.
bool keep_column_after(std::u32string& line, size_t end, ptrdiff_t grown) {
  size_t gap = line.find(U"  ", end);
  if (grown == 0 || gap == std::u32string::npos) return true;
  size_t text = line.find_first_not_of(U' ', gap);
  if (text == std::u32string::npos) return true;  // only blanks follow: nothing to keep
  if (grown < 0) {
    line.insert(gap, static_cast<size_t>(-grown), U' ');
    return true;
  }
  if (static_cast<ptrdiff_t>(text - gap) <= grown) return false;
  line.erase(gap, static_cast<size_t>(grown));
  return true;
}

// Fills the @name@s of one line; `where` starts its messages ("line 7").
bool fill_fields(std::u32string& line, const text_values& values, const std::string& where,
                 std::string& error) {
  for (size_t at = line.find(U'@'); at != std::u32string::npos; at = line.find(U'@', at)) {
    size_t close = line.find(U'@', at + 1);
    std::u32string name32 =
        close == std::u32string::npos ? U"" : line.substr(at + 1, close - at - 1);
    if (!is_field_name(name32)) {  // an @ of the art itself
      ++at;
      continue;
    }
    std::string name(name32.begin(), name32.end());
    auto found = values.find(name);
    std::u32string value;
    if (found == values.end() || !decode_utf8(found->second, value)) {
      error = where + ": @" + name + "@ has no value";
      return false;
    }
    size_t placeholder = close + 1 - at;
    line.replace(at, placeholder, value);
    ptrdiff_t grown = static_cast<ptrdiff_t>(value.size()) - static_cast<ptrdiff_t>(placeholder);
    if (!keep_column_after(line, at + value.size(), grown)) {
      error = where + ": the value of @" + name + "@ (" + std::to_string(value.size()) +
              " characters) is too long for its place before the text after it";
      return false;
    }
    at += value.size();
  }
  return true;
}

bool convert_line(const std::u32string& line, const std::string& where, std::string& bytes,
                  std::string& error) {
  for (size_t column = 0; column < line.size(); ++column) {
    int byte = code_page_437_byte(line[column]);
    if (byte < 0) {
      error = where + ", column " + std::to_string(column + 1) + ": " +
              character_name(line[column]) + " is not a printable character of code page 437";
      return false;
    }
    bytes += static_cast<char>(byte);
  }
  bytes += "\r\n";
  return true;
}
}  // namespace

bool make_text_art(const std::string& source, const text_values& values, text_art_page page,
                   std::string& bytes, std::string& error) {
  bytes.clear();
  std::vector<std::string> lines = split_lines(source);
  if (page.lines > 0 && static_cast<int>(lines.size()) > page.lines) {
    error = std::to_string(lines.size()) + " lines, more than " + std::to_string(page.lines);
    return false;
  }
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string where = "line " + std::to_string(n + 1);
    std::u32string line;
    if (!decode_utf8(lines[n], line)) {
      error = where + ": not UTF-8 text";
      return false;
    }
    if (!fill_fields(line, values, where, error)) return false;
    line.erase(line.find_last_not_of(U' ') + 1);  // trailing blanks draw nothing
    if (static_cast<int>(line.size()) > page.columns) {
      error = where + " is " + std::to_string(line.size()) + " columns wide, more than " +
              std::to_string(page.columns);
      return false;
    }
    if (!convert_line(line, where, bytes, error)) return false;
  }
  return true;
}
