// Plays an HSC module file through the show's player and the headless
// machine's chip, in virtual time, and writes out what it sounded like.
#include <cstdio>
#include <string>
#include <vector>

#include "music/player_commands.h"
#include "platform/headless/headless_sound.h"
#include "tools/common/output_target.h"
#include "tools/common/sound_outputs.h"
#include "tools/hsc_render/module_file.h"
#include "tools/hsc_render/render_options.h"

namespace {
bool earlier(virtual_moment a, virtual_moment b) {
  return a.numerator * b.denominator < b.numerator * a.denominator;
}

virtual_moment end_of_play(const render_options& options) {
  if (options.ticks > 0) return headless_tick_moment(options.ticks + 1);
  return {options.seconds_numerator, options.seconds_denominator};
}

void play(const std::vector<uint8_t>& module, const render_options& options) {
  virtual_moment end = end_of_play(options);
  player_detect(0);
  player_start(module.data(), 0, 0);
  if (options.fade_at >= 0) {
    virtual_moment fade = headless_tick_moment(options.fade_at + 1);
    if (earlier(fade, end)) {
      headless_sound_run_until(fade);
      player_fade();
    }
  }
  headless_sound_run_until(end);
  player_stop();
}
}  // namespace

int main(int argc, char** argv) {
  render_options options;
  if (!parse_render_options(argc, argv, options)) return 2;

  // The module too: writing over it would lose it once read.
  std::string problem = repeated_output({{"the module", options.module_path},
                                         {"--wav", options.wav_path},
                                         {"--opl-log", options.opl_log_path}});
  if (!problem.empty()) {
    std::fprintf(stderr, "hsc-render: %s\n", problem.c_str());
    return 1;
  }
  remove_temporaries_on_stop_signals("hsc-render");

  std::vector<uint8_t> module;
  if (!read_module_file(options.module_path, module, problem) ||
      !sound_outputs_open(options.wav_path, options.opl_log_path, problem)) {
    std::fprintf(stderr, "hsc-render: %s\n", problem.c_str());
    return 1;
  }
  play(module, options);
  if (!sound_outputs_commit(problem)) {
    std::fprintf(stderr, "hsc-render: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
