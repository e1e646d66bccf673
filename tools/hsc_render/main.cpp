// Plays an HSC module file through the show's player and the headless
// machine's chip, in virtual time, and writes out what it sounded like.
#include <string>
#include <vector>

#include "music/player_commands.h"
#include "platform/headless/headless_sound.h"
#include "tools/common/command_line.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/output_target.h"
#include "tools/common/progress_line.h"
#include "tools/common/run_outputs.h"
#include "tools/common/sound_outputs.h"
#include "tools/common/stop_signals.h"
#include "tools/hsc_render/module_file.h"
#include "tools/hsc_render/one_pass.h"
#include "tools/hsc_render/render_options.h"

namespace {
bool earlier(virtual_moment a, virtual_moment b) {
  return a.numerator * b.denominator < b.numerator * a.denominator;
}

virtual_moment end_of_play(const render_options& options, const std::vector<uint8_t>& module) {
  switch (options.length) {
    case play_length::seconds: return {options.seconds_numerator, options.seconds_denominator};
    case play_length::ticks: return headless_tick_moment(options.ticks + 1);
    case play_length::one_pass: break;
  }
  return headless_tick_moment(one_pass_ticks(module.data()) + 1);
}

// Plays up to `moment` a second of sound at a time, for the progress line.
void play_until(virtual_moment moment) {
  for (int64_t second = 1; earlier({second, 1}, moment); ++second) {
    headless_sound_run_until({second, 1});
    act_on_stop_signal();
    progress_update(static_cast<long>(second));
  }
  headless_sound_run_until(moment);
}

void play(const std::vector<uint8_t>& module, const render_options& options) {
  virtual_moment end = end_of_play(options, module);
  long seconds = static_cast<long>((end.numerator + end.denominator - 1) / end.denominator);
  progress_start("rendering", "s of sound", 1.0, seconds);
  player_detect(0);
  player_start(module.data(), 0, 0);
  if (options.fade_at >= 0) {
    virtual_moment fade = headless_tick_moment(options.fade_at + 1);
    if (earlier(fade, end)) {
      play_until(fade);
      player_fade();
    }
  }
  play_until(end);
  player_stop();
  progress_finish();
}
}  // namespace

int main(int argc, char** argv) {
  take_given_descriptors();
  render_options options;
  if (!parse_render_options(argc, argv, options)) return tool_failed;

  // The module too: writing over it would lose it once read. (Standard
  // input, "-", is no file that an output could write over.)
  std::string module_file = is_standard_stream(options.module_path) ? "" : options.module_path;
  std::string problem = repeated_output({{"the module", module_file},
                                         {"--wav", options.wav_path},
                                         {"--opl-log", options.opl_log_path}});
  if (!problem.empty()) {
    report_tool_problem("hsc-render", problem);
    return tool_failed;
  }
  std::vector<uint8_t> module;
  if (!read_module_file(options.module_path, module, problem)) {
    report_tool_problem("hsc-render", problem);
    return tool_failed;
  }
  // From here on a stop signal or a failed write removes what was begun,
  // even while a FIFO's opening waits for its reader.
  run_outputs_start("hsc-render");
  catch_stop_signals();
  if (!sound_outputs_open(options.wav_path, options.opl_log_path, problem)) run_fail(problem);
  play(module, options);
  // Every output is finished and checked before the first is kept.
  run_outputs_keep();
  return tool_done;
}
