#include "tools/hsc_render/render_options.h"

#include <getopt.h>

#include <string_view>

#include "tools/common/command_line.h"
#include "tools/common/option_error.h"
#include "tools/common/whole_number.h"
#include "tools/hsc_render/hsc_render_help.h"

namespace {
constexpr const char* program = "hsc-render";

// Ten hours: a WAV file of the sound stays well below its 4 GiB limit.
constexpr long longest_seconds = 36000;
constexpr long most_ticks = 655360;

enum option_code {
  seconds_option = 256,
  ticks_option,
  fade_option,
  wav_option,
  opl_log_option,
  version_option
};

const option long_options[] = {
    {"seconds", required_argument, nullptr, seconds_option},
    {"ticks", required_argument, nullptr, ticks_option},
    {"fade-at", required_argument, nullptr, fade_option},
    {"wav", required_argument, nullptr, wav_option},
    {"opl-log", required_argument, nullptr, opl_log_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

bool parse_count(std::string_view text, long& value) { return parse_whole_number(text, value, 9); }

// "12", "0.5", "2.125": a whole number with up to three decimals, as a fraction.
bool parse_seconds(std::string_view text, int64_t& numerator, int64_t& denominator) {
  size_t point = text.find('.');
  long whole = 0;
  long decimals = 0;
  denominator = 1;
  if (!parse_count(text.substr(0, point), whole)) return false;
  if (point != std::string_view::npos) {
    std::string_view fraction = text.substr(point + 1);
    if (fraction.size() > 3 || !parse_count(fraction, decimals)) return false;
    for (size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
  }
  numerator = whole * denominator + decimals;
  return numerator > 0 && numerator <= longest_seconds * denominator;
}

bool fail(const char* what, const char* value) { return option_error(program, what, value); }

bool parse_one(int code, char** argv, render_options& options) {
  const char* value = optarg;
  switch (code) {
    case 'h': print_help_and_exit(program, hsc_render_help);
    case version_option: print_version_and_exit(program);
    case seconds_option:
      if (!parse_seconds(value, options.seconds_numerator, options.seconds_denominator))
        return fail(
            "--seconds wants a number above 0 and up to 36000, with at most 3 decimals, got",
            value);
      options.length = play_length::seconds;
      return true;
    case ticks_option:
      if (!parse_count(value, options.ticks) || options.ticks == 0 || options.ticks > most_ticks)
        return fail("--ticks wants a whole number from 1 to 655360, got", value);
      options.length = play_length::ticks;
      return true;
    case fade_option:
      if (!parse_count(value, options.fade_at))
        return fail("--fade-at wants a whole number >= 0, got", value);
      return true;
    case wav_option: return take_file_name(program, "--wav", value, options.wav_path);
    case opl_log_option: return take_file_name(program, "--opl-log", value, options.opl_log_path);
    default: return complain_about_option(program, code, argv, long_options);
  }
}
}  // namespace

bool parse_render_options(int argc, char** argv, render_options& options) {
  optind = 0;  // glibc starts afresh, so that a process can parse more than once
  opterr = 0;
  for (int code; (code = getopt_long(argc, argv, ":h", long_options, nullptr)) != -1;)
    if (!parse_one(code, argv, options)) return false;
  if (optind == argc) return fail("no module file given", "MODULE (- for standard input)");
  if (optind + 1 < argc) return fail("more than one module file", argv[optind + 1]);
  options.module_path = argv[optind];
  if (options.module_path.empty()) return fail("the module file's name is empty", "\"\"");
  if (options.wav_path.empty() && options.opl_log_path.empty())
    return fail("nothing to write", "give --wav FILE, --opl-log FILE or both");
  if (is_standard_stream(options.wav_path) && is_standard_stream(options.opl_log_path))
    return fail("only one output can go to standard output", "give the other a file name");
  return true;
}
