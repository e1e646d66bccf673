#include "tools/hsc_render/render_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tools/common/option_error.h"
#include "tools/common/whole_number.h"

namespace {
const char usage[] =
    "usage: hsc-render MODULE [options]\n"
    "Plays an HSC module file through the intro's music player on the emulated\n"
    "FM chip, in virtual time, as fast as it can.\n"
    "\n"
    "  --seconds S     play S seconds (up to 3 decimals; default 60)\n"
    "  --ticks N       play N timer ticks of 65536 / 1193182 s instead; the sound\n"
    "                  lasts until the moment of tick N + 1\n"
    "  --fade-at TICK  start the fade-out right after tick TICK (0: before the first)\n"
    "  --wav FILE      the sound as a 16-bit mono WAV file at 48000 Hz\n"
    "  --opl-log FILE  one line per FM chip register write: <tick> <reg> <value>,\n"
    "                  the tick in decimal (0 for the writes of the start, the last\n"
    "                  tick plus one for those of the stop), register and value in hex\n"
    "  --help          this text\n"
    "\n"
    "A file that cannot be played as a module is refused, and nothing is written.\n"
    "Each file appears only once it is complete; a stop signal leaves none. A device\n"
    "or FIFO is written into as the sound is made, and a link's target is written.\n";

// Ten hours: a WAV file of the sound stays well below its 4 GiB limit.
constexpr long longest_seconds = 36000;
constexpr long most_ticks = 655360;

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

bool fail(const char* what, const char* value) { return option_error("hsc-render", what, value); }
}  // namespace

bool parse_render_options(int argc, char** argv, render_options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (arg.substr(0, 1) != "-") {
      if (!options.module_path.empty()) return fail("more than one module file", argv[i]);
      options.module_path = argv[i];
      continue;
    }
    if (arg != "--seconds" && arg != "--ticks" && arg != "--fade-at" && arg != "--wav" &&
        arg != "--opl-log")
      return fail("unknown option", argv[i]);
    if (i + 1 >= argc) return fail("missing value after", argv[i]);
    const char* value = argv[++i];
    if (arg == "--seconds") {
      if (!parse_seconds(value, options.seconds_numerator, options.seconds_denominator))
        return fail("--seconds wants a number above 0 and up to 36000, with at most 3 decimals, got",
                    value);
      options.ticks = 0;
    } else if (arg == "--ticks") {
      if (!parse_count(value, options.ticks) || options.ticks == 0 || options.ticks > most_ticks)
        return fail("--ticks wants a whole number from 1 to 655360, got", value);
    } else if (arg == "--fade-at") {
      if (!parse_count(value, options.fade_at))
        return fail("--fade-at wants a whole number >= 0, got", value);
    } else if (arg == "--wav") {
      if (!*value) return fail("--wav wants a file name, got", "\"\"");
      options.wav_path = value;
    } else {
      if (!*value) return fail("--opl-log wants a file name, got", "\"\"");
      options.opl_log_path = value;
    }
  }
  if (options.module_path.empty()) return fail("no module file given", "MODULE");
  return true;
}
