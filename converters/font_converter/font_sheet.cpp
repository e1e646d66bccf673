#include "converters/font_converter/font_sheet.h"

#include <cstring>
#include <vector>

#include "assets/font.h"
#include "converters/common/text_lines.h"

namespace {
constexpr int alphabet_length = sizeof(alphabet) - 1;
constexpr uint8_t ink = 15;

// Which rows a glyph may use and which it must reach; -1 where nothing is required.
struct glyph_shape {
  const char* what;
  int top, bottom;  // ink only within these rows
  int reach_top, reach_bottom;
  bool blank;
};

glyph_shape shape_of(int cell) {
  if (cell == 9) return {"the J, one row short of full height", 0, 14, 0, 14, false};
  if (cell < 36) return {"a full-height letter or digit", 0, 15, 0, 15, false};
  switch (alphabet[cell]) {
    case '!': return {"the full-height exclamation mark", 0, 15, 0, 15, false};
    case '(':
    case ')': return {"a full-height parenthesis", 0, 15, 0, 15, false};
    case '-': return {"the hyphen", 6, 8, -1, -1, false};
    case ',': return {"the comma", 10, 15, -1, -1, false};
    case '.': return {"the full stop", 12, 15, 12, 15, false};
    default: return {"this character", 0, 15, -1, -1, true};
  }
}

std::string label(int cell) {
  return std::string("glyph '") + alphabet[cell] + "' (cell " + std::to_string(cell) + ")";
}

bool is_comment_or_empty(const std::string& line) {
  return line.empty() || line == "#" || line.rfind("# ", 0) == 0;
}

class sheet_reader {
 public:
  sheet_reader(const std::string& text, const std::string& name, uint8_t* block, std::string& error)
      : lines_(split_lines(text)), name_(name), block_(block), error_(error) {}

  bool read_all() {
    std::memset(block_, 0, font_block_size);
    for (int cell = 0; cell < alphabet_length; ++cell)
      if (!read_label(cell) || !read_rows(cell) || !check_shape(cell)) return false;
    skip_comments();
    if (next_ < lines_.size())
      return fail(next_, "unexpected line after the last glyph: \"" + lines_[next_] + "\"");
    return true;
  }

 private:
  bool fail(size_t line, const std::string& message) {
    error_ = name_ + ":" + std::to_string(line + 1) + ": " + message;
    return false;
  }

  void skip_comments() {
    while (next_ < lines_.size() && is_comment_or_empty(lines_[next_])) ++next_;
  }

  bool read_label(int cell) {
    skip_comments();
    std::string expected = std::string("glyph ") + alphabet[cell];
    if (next_ >= lines_.size())
      return fail(lines_.size() - 1,
                  "the file ends before \"" + expected + "\" (cell " + std::to_string(cell) + ")");
    if (lines_[next_] != expected)
      return fail(next_, "expected \"" + expected + "\" (cell " + std::to_string(cell) +
                             "; the glyphs follow the alphabet in order), found \"" +
                             lines_[next_] + "\"");
    label_line_ = next_++;
    return true;
  }

  bool read_rows(int cell) {
    for (int row = 0; row < 16; ++row, ++next_) {
      if (next_ >= lines_.size() || lines_[next_].empty() || lines_[next_].rfind("glyph ", 0) == 0)
        return fail(next_ < lines_.size() ? next_ : lines_.size() - 1,
                    label(cell) + " has " + std::to_string(row) + " rows, expected 16");
      const std::string& line = lines_[next_];
      if (line.size() != 16)
        return fail(next_, label(cell) + ", row " + std::to_string(row) + ": " +
                               std::to_string(line.size()) + " columns, expected 16");
      for (int column = 0; column < 16; ++column) {
        char c = line[column];
        if (c != '#' && c != '.')
          return fail(next_, label(cell) + ", row " + std::to_string(row) + ", column " +
                                 std::to_string(column) + ": '" + c +
                                 "' is neither ink '#' nor blank '.'");
        if (c == '#') block_[cell * font_cell_size + row * font_row_stride + column] = ink;
      }
    }
    return true;
  }

  bool inked(int cell, int row, int column) const {
    return block_[cell * font_cell_size + row * font_row_stride + column] != 0;
  }

  bool check_shape(int cell) {
    glyph_shape shape = shape_of(cell);
    int first_row = -1, last_row = -1, first_column = 16, last_column = -1;
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 16; ++column) {
        if (!inked(cell, row, column)) continue;
        size_t line = label_line_ + 1 + row;
        std::string where =
            label(cell) + ", row " + std::to_string(row) + ", column " + std::to_string(column);
        if (shape.blank) return fail(line, where + ": ink, but this cell must stay blank");
        if (column > 13)
          return fail(
              line, where + ": ink outside columns 0-13, which keep neighbouring characters apart");
        if (row < shape.top || row > shape.bottom)
          return fail(line, where + ": ink outside rows " + std::to_string(shape.top) + "-" +
                                std::to_string(shape.bottom) + " (" + shape.what + ")");
        if (first_row < 0) first_row = row;
        last_row = row;
        if (column < first_column) first_column = column;
        if (column > last_column) last_column = column;
      }
    }
    if (shape.blank) return true;
    if (first_row < 0) return fail(label_line_, label(cell) + " is empty, but must be drawn");
    bool reaches = (shape.reach_top < 0 || first_row == shape.reach_top) &&
                   (shape.reach_bottom < 0 || last_row == shape.reach_bottom);
    if (!reaches)
      return fail(label_line_, label(cell) + " spans rows " + std::to_string(first_row) + "-" +
                                   std::to_string(last_row) + ", but must reach from row " +
                                   std::to_string(shape.reach_top) + " to row " +
                                   std::to_string(shape.reach_bottom) + " (" + shape.what + ")");
    if (alphabet[cell] == '.' && last_column - first_column != 3)
      return fail(label_line_, label(cell) + " is " +
                                   std::to_string(last_column - first_column + 1) +
                                   " columns wide; the full stop is a 4x4 dot");
    return true;
  }

  std::vector<std::string> lines_;
  std::string name_;
  uint8_t* block_;
  std::string& error_;
  size_t next_ = 0;
  size_t label_line_ = 0;
};
}  // namespace

bool read_font_sheet(const std::string& text, const std::string& name, uint8_t* block,
                     std::string& error) {
  return sheet_reader(text, name, block, error).read_all();
}
