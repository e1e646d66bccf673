#pragma once
// The headless machine's sound written out as it is made: its samples as a
// 16-bit mono WAV file, and its chip's register writes as a log with one line
// `<tick> <reg> <value>` each (tick in decimal, register and value as two
// lowercase hex digits). Each file is an output of the run (run_outputs.h),
// and takes its name only when the run keeps its outputs.
#include <string>

#include "platform/headless/headless_sound.h"

// Whether a WAV file can hold the sound up to `end`; if not, `problem` says so.
// (A run that writes more than it can hold ends with that problem once it does.)
bool wav_holds_sound_until(virtual_moment end, std::string& problem);

// Opens the files whose paths are not empty and starts watching the machine.
// On failure, `problem` says which file and why, and nothing is left behind.
bool sound_outputs_open(const std::string& wav_path, const std::string& log_path,
                        std::string& problem);
