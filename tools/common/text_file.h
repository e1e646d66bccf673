#pragma once
#include <string>

// Writes `contents` to `path` under a temporary name that is renamed into
// place only once it is complete. On failure nothing is left at `path` and
// `error` says why.
bool write_text_file(const std::string& path, const std::string& contents, std::string& error);

// The whole file; false with `error` when it cannot be read.
bool read_text_file(const std::string& path, std::string& contents, std::string& error);
