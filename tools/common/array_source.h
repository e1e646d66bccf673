#pragma once
#include <cstdint>
#include <string>

// Writes `bytes` as the C++ definition `const uint8_t <name>[<size_name>]`,
// under a temporary name that is renamed to `path` only once it is complete.
// On failure nothing is left at `path` and `error` says why.
bool write_array_source(const std::string& path, const std::string& header, const std::string& name,
                        const std::string& size_name, const uint8_t* bytes, int size,
                        std::string& error);
