#pragma once
// --video: every retrace's frame and the show's sound, piped to ffmpeg as the
// show runs, and one last frame as the display is at the end of the process.
#include "tools/intro_record/picture_options.h"

// Checks that the file can be written and starts ffmpeg. On failure prints
// one line saying why and returns false; nothing is left behind.
bool start_video_output(const picture_options& options);
