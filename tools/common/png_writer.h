#pragma once
// One 8-bit PNG written to an open file through libpng.
#include <cstdint>
#include <cstdio>

struct png_picture {
  int width = 0;
  int height = 0;
  const uint8_t* palette = nullptr;  // RGB entries: the pixels are indices; else RGB triples
  const uint8_t* pixels = nullptr;   // row by row
  bool fast = false;  // no filters and light compression, for flat pictures written often
  int palette_entries = 256;
};

// False when libpng or the file fails.
bool write_png(std::FILE* file, const png_picture& picture);
