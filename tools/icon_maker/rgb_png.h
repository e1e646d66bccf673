#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height RGB pixels as a PNG, under a temporary name that is
// renamed into place once complete; on failure nothing is left and `error` says why.
bool save_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                  std::string& error);
