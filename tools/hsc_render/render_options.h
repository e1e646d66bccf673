#pragma once
#include <cstdint>
#include <string>

// How long to play: one pass of the module (see one_pass.h), or as given.
enum class play_length { one_pass, seconds, ticks };

struct render_options {
  std::string module_path;  // "-": standard input
  play_length length = play_length::one_pass;
  int64_t seconds_numerator = 0;  // with play_length::seconds, as a fraction
  int64_t seconds_denominator = 1;
  long ticks = 0;            // with play_length::ticks
  long fade_at = -1;         // the fade starts right after this tick; -1: no fade
  std::string wav_path;      // "-": standard output
  std::string opl_log_path;  // likewise
};

// Fills options from the command line, read the GNU way (--opt value or
// --opt=value, -- ends the options). On a bad argument, or a run that would
// write nothing, prints one line naming it and returns false; on --help or
// --version prints it and exits 0. Of --seconds and --ticks the last counts.
bool parse_render_options(int argc, char** argv, render_options& options);
