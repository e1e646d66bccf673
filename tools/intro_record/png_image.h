#pragma once
// One frame as an indexed-colour PNG: the frame's own 256 colours and its
// colour indices, so the file is small and decodes to exactly the colours shown.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/intro_record/frame_image.h"

// Writes the frame at this scale to an open file; false on a write error.
bool write_frame_png(std::FILE* file, const uint8_t* memory, const uint8_t* colours,
                     frame_scale scale);

// Writes it under a temporary name beside path and renames it into place.
// On failure nothing is left and error says why.
bool save_frame_png(const std::string& path, const uint8_t* memory, const uint8_t* colours,
                    frame_scale scale, std::string& error);
