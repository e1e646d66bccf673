#include "converters/picture_converter/number_glyphs.h"

#include <algorithm>
#include <cctype>

#include "converters/common/text_lines.h"
#include "converters/picture_converter/title_facts.h"

namespace {
const char needed[] = "0123456789() -";

bool read_colour(const std::string& line, std::map<char, uint8_t>& symbols, std::string& message) {
  // "colour C N"
  if (line.size() < 10 || line[8] != ' ') {
    message = "expected \"colour SYMBOL INDEX\", found \"" + line + "\"";
    return false;
  }
  char symbol = line[7];
  std::string number = line.substr(9);
  if (number.empty() || number.size() > 3 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    message = "colour '" + std::string(1, symbol) + "': \"" + number + "\" is no index";
    return false;
  }
  int index = std::stoi(number);
  bool known = false;
  for (uint8_t allowed : title_indices) known = known || allowed == index;
  if (!known) {
    message = "colour '" + std::string(1, symbol) + "' is index " + number +
              ", but the picture uses only 32, 47, 54, 62, 102 and 134";
    return false;
  }
  if (symbols.count(symbol)) {
    message = "colour '" + std::string(1, symbol) + "' is named twice";
    return false;
  }
  symbols[symbol] = static_cast<uint8_t>(index);
  return true;
}

bool read_glyph(const std::vector<std::string>& lines, size_t& next,
                const std::map<char, uint8_t>& symbols, number_glyph& glyph, std::string& message) {
  char c = lines[next][6];
  std::string what = "glyph '" + std::string(1, c) + "'";
  ++next;
  for (int row = 0; row < number_rows; ++row, ++next) {
    if (next >= lines.size() || lines[next].empty() || lines[next].rfind("glyph ", 0) == 0) {
      message =
          what + " has " + std::to_string(row) + " rows, expected " + std::to_string(number_rows);
      return false;
    }
    const std::string& line = lines[next];
    if (row == 0) glyph.width = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != glyph.width) {
      message = what + ", row " + std::to_string(row) + ": " + std::to_string(line.size()) +
                " columns, but its first row has " + std::to_string(glyph.width);
      return false;
    }
    for (size_t column = 0; column < line.size(); ++column) {
      auto symbol = symbols.find(line[column]);
      if (symbol == symbols.end()) {
        message = what + ", row " + std::to_string(row) + ", column " + std::to_string(column) +
                  ": '" + line[column] + "' is not a colour named by a \"colour\" line";
        return false;
      }
      glyph.pixels.push_back(symbol->second);
    }
  }
  return true;
}
}  // namespace

bool is_dial_in_number(const std::string& number) {
  const std::string form = "(999) 999-9999";
  if (number.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(number[i])) != 0;
    if (form[i] == '9' ? !digit : number[i] != form[i]) return false;
  }
  return true;
}

bool read_number_glyphs(const std::string& text, const std::string& name, number_glyphs& glyphs,
                        std::string& error) {
  std::vector<std::string> lines = split_lines(text);
  std::map<char, uint8_t> symbols;
  std::string message;
  size_t next = 0;
  while (next < lines.size()) {
    const std::string line = lines[next];
    size_t fault_line = next;
    bool ok = true;
    if (line.empty() || line[0] == '#') {
      ++next;
    } else if (line.rfind("colour ", 0) == 0) {
      ok = read_colour(line, symbols, message);
      ++next;
    } else if (line.rfind("glyph ", 0) == 0 && line.size() == 7) {
      char c = line[6];
      if (glyphs.count(c)) {
        ok = false;
        message = "glyph '" + std::string(1, c) + "' is drawn twice";
      } else {
        ok = read_glyph(lines, next, symbols, glyphs[c], message);
        if (!ok) fault_line = std::min(next, lines.size() - 1);
      }
    } else {
      ok = false;
      message =
          "expected a comment, a \"colour\" line or a \"glyph C\" block, found \"" + line + "\"";
    }
    if (!ok) {
      error = name + ":" + std::to_string(fault_line + 1) + ": " + message;
      return false;
    }
  }
  for (const char* c = needed; *c; ++c) {
    if (!glyphs.count(*c)) {
      error = name + ": no glyph for '" + std::string(1, *c) +
              "'; the dial-in number needs every digit, both parentheses, the blank and the hyphen";
      return false;
    }
  }
  return true;
}

bool draw_number(indexed_image& image, const number_glyphs& glyphs, const std::string& number,
                 std::string& error) {
  if (!is_dial_in_number(number)) {
    error = "the dial-in number \"" + number + "\" is not of the form (555) 010-4477";
    return false;
  }
  int width = 0;
  for (char c : number) width += glyphs.at(c).width;
  // The number sits under the BBS block as a caption does: never wider.
  int board = board_width(image);
  if (width > board) {
    error = "the dial-in number \"" + number + "\" is " + std::to_string(width) +
            " pixels wide in its glyphs, wider than the BBS block above it (" +
            std::to_string(board) + ")";
    return false;
  }
  int x = (title_width - width) / 2;
  for (char c : number) {
    const number_glyph& glyph = glyphs.at(c);
    for (int row = 0; row < number_rows; ++row)
      for (int column = 0; column < glyph.width; ++column)
        image.pixels[(number_top + row) * title_width + x + column] =
            glyph.pixels[row * glyph.width + column];
    x += glyph.width;
  }
  return true;
}
