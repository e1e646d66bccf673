#pragma once
#include <string>

// Writes `contents` to `path` as an output_file: complete or not at all. On
// failure `error` says why.
bool write_text_file(const std::string& path, const std::string& contents, std::string& error);

// The whole file; false with `error` when it cannot be read.
bool read_text_file(const std::string& path, std::string& contents, std::string& error);

// What follows the path's last slash: the name its messages call a file by.
std::string base_name(const std::string& path);
