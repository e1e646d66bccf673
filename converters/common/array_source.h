#pragma once
#include <cstdint>
#include <string>

// Writes `bytes` as the C++ definition `const uint8_t <name>[<size_name>]`,
// under a temporary name that is renamed to `path` only once it is complete.
// On failure nothing is left at `path` and `error` says why.
bool write_array_source(const std::string& path, const std::string& header, const std::string& name,
                        const std::string& size_name, const uint8_t* bytes, int size,
                        std::string& error);

// The same for a block whose size is its contents' own: writes
// `const uint8_t <name>[]` and `const size_t <name>_size`, its length.
bool write_sized_array_source(const std::string& path, const std::string& header,
                              const std::string& name, const uint8_t* bytes, int size,
                              std::string& error);
