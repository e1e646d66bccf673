#pragma once
// Writes the module as a raw file and as C++ source defining
// `music_module`, each under a temporary name that is renamed only once
// both are complete, so a failed run leaves neither behind.
#include <cstdint>
#include <string>
#include <vector>

// Returns false, with a message on stderr, when either file cannot be written.
bool write_module_files(const std::vector<uint8_t>& module, const std::string& cpp_path,
                        const std::string& hsc_path);
