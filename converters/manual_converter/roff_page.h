#pragma once
// A manual source as a man page in roff, for man(1).
#include <string>

#include "converters/manual_converter/manual_source.h"

// `package` names the package and its version in the page's footer.
bool roff_page(const manual_source& manual, const std::string& package, std::string& page,
               std::string& error);
