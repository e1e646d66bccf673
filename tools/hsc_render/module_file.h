#pragma once
// Reading an HSC module file whole into memory, refusing what cannot be one.
#include <cstdint>
#include <string>
#include <vector>

#include "music/hsc_module.h"

// 128 patterns, as many as the order list can name.
inline constexpr size_t largest_module_size =
    hsc_header_size + hsc_pattern_limit * hsc_pattern_size;

// Fills `bytes` with the file's contents (standard input's, for "-") when they can be played as a
// module; otherwise `problem` names what is wrong and false is returned.
bool read_module_file(const std::string& name, std::vector<uint8_t>& bytes, std::string& problem);
