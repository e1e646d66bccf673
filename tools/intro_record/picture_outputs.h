#pragma once
// The recorder's picture outputs: --video, --png-dir and --snapshot.
#include "tools/intro_record/picture_options.h"

// Checks the options and starts each output asked for. False, after one line
// saying why, if one cannot start; anything already started is removed.
bool start_picture_outputs(const picture_options& options);
