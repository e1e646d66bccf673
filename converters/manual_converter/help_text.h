#pragma once
// A manual source as the text a program prints for --help: the usage line,
// the description, and every section except those only a manual has room for.
#include <string>

#include "converters/manual_converter/manual_source.h"

bool help_text(const manual_source& manual, std::string& help, std::string& error);
