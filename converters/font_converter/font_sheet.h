#pragma once
#include <cstdint>
#include <string>

// Reads the font's text art (one "glyph C" block of 16 rows of 16 '#'/'.'
// per alphabet character, in order) into a 50-cell font block, ink as 15,
// and checks the shapes the show relies on. On the first fault returns false
// with `error` naming the cell, row or column; `name` is used in messages.
bool read_font_sheet(const std::string& text, const std::string& name, uint8_t* block,
                     std::string& error);
