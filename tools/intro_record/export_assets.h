#pragma once
#include <string>

// Writes the compiled-in picture, font and song byte for byte into `dir`, as
// picture_block.bin, font_block.bin and music_module.hsc. All three are
// written under temporary names first and renamed only once all are complete;
// on failure none is left and `problem` says why.
bool export_assets(const std::string& dir, std::string& problem);
