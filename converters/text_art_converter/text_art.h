#pragma once
// Text art kept as UTF-8 in the tree, made into the bytes a BBS or Windows
// reader of a release's .nfo and file_id.diz expects: code page 437, CR LF
// after every line. Every @name@ becomes its value; the first gap of two or
// more blanks after it takes up the difference in length, so what follows
// the gap (a frame's right edge, a second column) keeps its column.
#include <string>

#include "converters/common/text_values.h"

struct text_art_page {
  int columns;  // the widest a line may be
  int lines;    // the most lines there may be; 0: any number
};

// False with `error` naming the line (and the column or field) of the first
// fault: text that is not UTF-8, a character code page 437 cannot draw (a
// control character or tab among them), an @name@ without a value or whose
// value does not fit its place, a line wider than the page, too many lines.
bool make_text_art(const std::string& source, const text_values& values, text_art_page page,
                   std::string& bytes, std::string& error);
