#pragma once
// Fills the web page's template: every @name@ in it becomes the value of that
// name, escaped for HTML, so the page states the show's own texts (its closing
// lines) and the build's facts without restating them by hand.
#include <string>

#include "converters/common/text_values.h"

using page_values = text_values;

// A line that begins "@?name@" is kept, without that mark, only where name's
// value is not empty (a fact the build may not have been told).
// False with `error` naming the first @name@ that has no value.
bool fill_page_template(const std::string& page, const page_values& values, std::string& filled,
                        std::string& error);

std::string html_escaped(const std::string& text);
