#pragma once
// --png-dir: every retrace's frame, and the frame at the end, as PNG files in
// a directory that appears only once all of them are written.
#include "tools/intro_record/picture_options.h"

// Checks the directory and starts writing into a temporary one beside it. On
// failure prints one line saying why and returns false.
bool start_png_frames(const picture_options& options);
