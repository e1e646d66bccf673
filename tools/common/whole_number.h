#pragma once
#include <string_view>

// A whole number of at most max_digits decimal digits, nothing else; false otherwise.
bool parse_whole_number(std::string_view text, long& value, std::size_t max_digits = 12);
