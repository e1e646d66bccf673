// Compiles the song's score into the module the intro plays: checks the
// score, lays out the bytes, plays one pass to measure it, checks the song's
// facts and only then writes the C++ source and the raw module file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "converters/score_compiler/module_bytes.h"
#include "converters/score_compiler/output_files.h"
#include "converters/score_compiler/pass_walk.h"
#include "converters/score_compiler/score_parser.h"
#include "converters/score_compiler/song_facts.h"
#include "platform/timer_tick.h"

namespace {
constexpr long largest_score = 4 * 1024 * 1024;

struct options {
  std::string score_path, cpp_path, hsc_path;
  bool report = false;
};

void print_usage() {
  std::fprintf(
      stderr,
      "usage: score-compiler SCORE --cpp OUT.cpp --hsc OUT.hsc [--report]\n"
      "  Compiles a song score into an HSC module, as C++ source and as a raw file.\n"
      "  --report  also prints where each order position starts and how long a pass lasts\n");
}

bool parse_options(int argc, char** argv, options& result) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return false;
    if (arg == "--report")
      result.report = true;
    else if ((arg == "--cpp" || arg == "--hsc") && i + 1 < argc)
      (arg == "--cpp" ? result.cpp_path : result.hsc_path) = argv[++i];
    else if (!arg.empty() && arg[0] != '-' && result.score_path.empty())
      result.score_path = arg;
    else {
      std::fprintf(stderr, "score-compiler: unexpected argument '%s'\n", arg.c_str());
      return false;
    }
  }
  return !result.score_path.empty() && !result.cpp_path.empty() && !result.hsc_path.empty();
}

bool read_score(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "score-compiler: cannot read %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  if (static_cast<long>(text.size()) > largest_score) {
    std::fprintf(stderr, "score-compiler: %s is larger than any score (%ld bytes at most)\n",
                 path.c_str(), largest_score);
    return false;
  }
  return true;
}

void print_report(const pass_summary& pass) {
  for (const position_visit& visit : pass.visits)
    std::printf("position %2d  pattern %2d  %2d rows  from tick %4d (%6.1f s)\n", visit.position,
                visit.pattern, visit.rows, visit.first_tick, visit.first_tick / timer_tick_hz);
  std::printf("one pass: %d rows, %d ticks, %.1f s\n", pass.rows, pass.ticks,
              pass.ticks / timer_tick_hz);
}
}  // namespace

int main(int argc, char** argv) {
  options opts;
  if (!parse_options(argc, argv, opts)) {
    print_usage();
    return 2;
  }
  std::string text;
  if (!read_score(opts.score_path, text)) return 1;

  score song;
  diagnostics problems{opts.score_path, {}};
  std::vector<uint8_t> module;
  pass_summary pass;
  // A pass played through is measured even when the walk found faults in it,
  // so that one run names every fault.
  bool ok = parse_score(text, song, problems) && build_module(song, module, problems);
  if (ok) {
    bool clean = walk_pass(song, module, pass, problems);
    ok = pass.played_through && check_song_facts(song, module, pass, problems) && clean;
  }
  if (!ok) {
    problems.print();
    std::fprintf(stderr, "score-compiler: %s: no module written\n", opts.score_path.c_str());
    return 1;
  }
  if (!write_module_files(module, opts.cpp_path, opts.hsc_path)) return 1;
  if (opts.report) print_report(pass);
  return 0;
}
