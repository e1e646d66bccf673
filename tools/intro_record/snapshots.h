#pragma once
// --snapshot N FILE: single frames as PNGs, kept only if the show reaches them
// and the run completes.
#include "tools/intro_record/picture_options.h"

// Sets up every requested snapshot. On failure prints one line and returns false.
bool start_snapshots(const picture_options& options);
