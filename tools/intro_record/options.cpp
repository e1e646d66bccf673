#include "tools/intro_record/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "tools/common/option_error.h"
#include "tools/common/whole_number.h"

namespace {
const char usage[] =
    "usage: intro-record [options]\n"
    "Runs the intro on a headless machine in virtual time, as fast as it can.\n"
    "\n"
    "  --keys LIST     comma-separated retrace numbers n >= 0: a key press arrives\n"
    "                  right after the n-th retrace wait returns (0: waiting at the\n"
    "                  start). Default: one key after one full walk of the messages.\n"
    "  --trace FILE    one line per retrace wait: <n> <crc32 of frame> <crc32 of colours>\n"
    "  --wav FILE      the show's sound as a 16-bit mono WAV file at 48000 Hz\n"
    "  --opl-log FILE  one line per FM chip register write: <tick> <reg> <value>,\n"
    "                  the tick in decimal (0 for the writes of the music's start),\n"
    "                  register and value in hex\n"
    "  --limit N       stop with an error if the show still runs N retraces after\n"
    "                  the last scripted key (default 200000)\n"
    "  --export-assets DIR  write the compiled-in picture, font and song into DIR\n"
    "                  (picture_block.bin, font_block.bin, music_module.hsc), exit 0\n"
    "  --video FILE    the show with its sound as one video; the container comes from\n"
    "                  the extension: .mp4 (H.264 + AAC), .mkv (H.264 + FLAC) or\n"
    "                  .webm (VP9 + Opus). Needs the ffmpeg program.\n"
    "  --lossless      with --video FILE.mkv: FFV1 (RGB) + FLAC, frames bit for bit\n"
    "                  as in the PNGs\n"
    "  --png-dir DIR   every frame as DIR/frame-NNNNNN.png, N the retrace number, and\n"
    "                  one more for the end (after the last retrace); DIR must not\n"
    "                  exist yet or be empty\n"
    "  --snapshot N FILE  the frame as the N-th retrace wait sees it, as a PNG (may\n"
    "                  repeat)\n"
    "  --scale AxB     each VGA pixel as A x B pixels, whole numbers 1..8; 4:3 means\n"
    "                  5x6 (1600x1200: square pixels, exactly 4:3), Nx means NxN.\n"
    "                  Default: 1x1 for PNGs, 2x2 (640x400) for video, 2x3 for\n"
    "                  WebM; a video stores the pixel aspect that shows it at 4:3\n"
    "  --help          this text\n"
    "\n"
    "The show's own console lines go to standard output; the exit status is the show's.\n"
    "Each file appears only once it is complete; on an error (status 2), the --limit\n"
    "stop or a stop signal none is left. A device or FIFO is written into as the\n"
    "show runs, and a link's target is written. On a terminal, a progress line shows\n"
    "on standard error.\n";

bool parse_count(std::string_view text, long& value) { return parse_whole_number(text, value, 12); }

bool parse_key_list(std::string_view list, std::vector<long>& keys) {
  keys.clear();
  while (true) {
    size_t comma = list.find(',');
    long n;
    if (!parse_count(list.substr(0, comma), n)) return false;
    keys.push_back(n);
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

bool fail(const char* what, const char* value) { return option_error("intro-record", what, value); }
}  // namespace

bool parse_record_options(int argc, char** argv, record_options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    }
    if (arg == "--export-assets") {
      if (i + 1 >= argc) return fail("missing value after", argv[i]);
      if (!*argv[i + 1]) return fail("--export-assets wants a directory, got", "\"\"");
      options.export_dir = argv[++i];
      continue;
    }
    if (is_picture_option(arg)) {
      if (!parse_picture_option(argc, argv, i, options.pictures)) return false;
      continue;
    }
    if (arg != "--keys" && arg != "--trace" && arg != "--limit" && arg != "--wav" &&
        arg != "--opl-log")
      return fail("unknown option", argv[i]);
    if (i + 1 >= argc) return fail("missing value after", argv[i]);
    const char* value = argv[++i];
    if (arg == "--keys") {
      if (!parse_key_list(value, options.keys))
        return fail("--keys wants comma-separated whole numbers >= 0, got", value);
      options.keys_given = true;
    } else if (arg == "--trace") {
      if (!*value) return fail("--trace wants a file name, got", "\"\"");
      options.trace_path = value;
    } else if (arg == "--wav") {
      if (!*value) return fail("--wav wants a file name, got", "\"\"");
      options.wav_path = value;
    } else if (arg == "--opl-log") {
      if (!*value) return fail("--opl-log wants a file name, got", "\"\"");
      options.opl_log_path = value;
    } else if (!parse_count(value, options.limit) || options.limit == 0) {
      return fail("--limit wants a whole number > 0, got", value);
    }
  }
  return true;
}
