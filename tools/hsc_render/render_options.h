#pragma once
#include <cstdint>
#include <string>

struct render_options {
  std::string module_path;
  // How long to play, in seconds as a fraction, or in ticks when `ticks` > 0.
  int64_t seconds_numerator = 60;
  int64_t seconds_denominator = 1;
  long ticks = 0;
  long fade_at = -1;  // the fade starts right after this tick; -1: no fade
  std::string wav_path;
  std::string opl_log_path;
};

// Fills options from the command line. On a bad argument, prints one line
// naming it and returns false; on --help prints the usage and exits 0.
bool parse_render_options(int argc, char** argv, render_options& options);
