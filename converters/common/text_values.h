#pragma once
// The values a maker fills into a text at build time: the show's closing
// lines and the settings inside them, and NAME=VALUE pairs from the build.
#include <map>
#include <string>

using text_values = std::map<std::string, std::string>;

// The closing lines as the show prints them, and the two settings inside them.
text_values closing_line_values();

// Adds each NAME=VALUE of `settings` to `values`; false with `error` naming
// the first that is not of that form.
bool add_text_values(int count, char** settings, text_values& values, std::string& error);
