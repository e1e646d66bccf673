#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An 8-bit palette PNG as it is stored: 8-bit palette components and one
// index per pixel, row by row.
struct indexed_image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> palette;  // 3 bytes per entry
  std::vector<uint8_t> pixels;
};

// On failure returns false with `error` saying what the file is instead.
bool read_indexed_png(const std::string& path, indexed_image& image, std::string& error);
