#pragma once
#include <string>
#include <vector>

// The lines of a text file, without their line ends (LF or CR LF).
std::vector<std::string> split_lines(const std::string& text);
