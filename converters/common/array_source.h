#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Writes `bytes` as the C++ definition `const uint8_t <name>[<size_name>]`,
// as the tools write their outputs: under a temporary name renamed to `path`
// only once it is complete, or straight into a device or FIFO. On failure
// nothing is left at `path` and `error` says why.
bool write_array_source(const std::string& path, const std::string& header, const std::string& name,
                        const std::string& size_name, const uint8_t* bytes, int size,
                        std::string& error);

// The same for a block whose size is its contents' own: writes
// `const uint8_t <name>[]` and `const size_t <name>_size`, its length.
bool write_sized_array_source(const std::string& path, const std::string& header,
                              const std::string& name, const uint8_t* bytes, int size,
                              std::string& error);

// The text of that sized block, into a stream the caller keeps, for one that
// puts several files in place together.
void print_sized_array_source(std::FILE* out, const std::string& header, const std::string& name,
                              const uint8_t* bytes, int size);
