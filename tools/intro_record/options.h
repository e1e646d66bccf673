#pragma once
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/intro_record/picture_options.h"

struct record_options {
  std::vector<long> keys;  // each: a key press right after this retrace
  bool keys_given = false;
  std::string trace_path;
  std::string wav_path;                    // the sound, 16-bit mono PCM
  std::string opl_log_path;                // one line per chip register write
  long limit = headless_key_script_limit;  // retraces after the last scripted key
  std::string export_dir;    // write the compiled-in blocks here instead of running the show
  picture_options pictures;  // --video, --png-dir, --snapshot and their settings
};

// Fills options from the command line, read the GNU way (--opt value or
// --opt=value, -- ends the options). On a bad argument, prints one line
// naming it and returns false; on --help or --version prints it and exits 0.
bool parse_record_options(int argc, char** argv, record_options& options);
