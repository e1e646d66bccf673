#pragma once
#include <string>

// Writes the compiled-in picture, font and song byte for byte into `dir`
// (made if it does not exist), as picture_block.bin, font_block.bin and
// music_module.hsc, as the outputs of one run: all three are kept or none.
// On failure (or a stop signal) none is left, nor a folder made for them,
// and the process ends after saying why.
void export_assets(const std::string& dir);
