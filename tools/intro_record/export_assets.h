#pragma once
#include <string>

// Writes the compiled-in picture, font and song byte for byte into `dir`
// (made if it does not exist), as
// picture_block.bin, font_block.bin and music_module.hsc. All three are
// written under temporary names first and renamed only once all are complete;
// on failure none is left, nor a folder made for them, and `problem` says why.
bool export_assets(const std::string& dir, std::string& problem);
