// Runs the show on the headless machine: scripted keys, virtual time, and
// what it showed written out as it goes.
#include <cstdio>

#include "intro/intro.h"
#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "tools/common/command_line.h"
#include "tools/common/output_file.h"
#include "tools/common/output_target.h"
#include "tools/common/sound_outputs.h"
#include "tools/intro_record/cleanup.h"
#include "tools/intro_record/export_assets.h"
#include "tools/intro_record/options.h"
#include "tools/intro_record/picture_outputs.h"
#include "tools/intro_record/progress.h"

namespace {
constexpr long default_key_retrace = static_retraces + first_walk_retraces;

output_file trace;

void write_trace_line(long n, const uint8_t* memory, const uint8_t* colours) {
  char line[recording_trace_line_capacity];
  recording_trace_line(line, n, memory, colours);
  std::fputs(line, trace.stream());
}

void stop_at_limit(long last_key, long limit) {
  headless_on_retrace([=](long n, const uint8_t*, const uint8_t*) {
    if (n <= last_key + limit) return;
    trace.abandon();
    sound_outputs_abandon();
    report_problem("the show still runs %ld retraces after the last scripted key (--limit); stopped",
                   limit);
    abandon_outputs_and_exit(tool_failed);
  });
}

std::vector<named_output> outputs_of(const record_options& options) {
  std::vector<named_output> outputs = {{"--trace", options.trace_path},
                                       {"--wav", options.wav_path},
                                       {"--opl-log", options.opl_log_path},
                                       {"--video", options.pictures.video_path},
                                       {"--png-dir", options.pictures.png_dir}};
  for (const snapshot_request& shot : options.pictures.snapshots)
    outputs.push_back({"--snapshot " + std::to_string(shot.retrace), shot.path});
  return outputs;
}

void finish_outputs(int) {
  std::string problem;
  if (!sound_outputs_commit(problem)) {
    std::fprintf(stderr, "intro-record: %s\n", problem.c_str());
    trace.abandon();
    abandon_outputs_and_exit(tool_failed);
  }
  if (trace.stream() && !trace.commit()) {
    std::fprintf(stderr, "intro-record: %s\n", trace.problem().c_str());
    abandon_outputs_and_exit(tool_failed);
  }
}
}  // namespace

int main(int argc, char** argv) {
  record_options options;
  if (!parse_record_options(argc, argv, options)) return tool_failed;
  if (!options.export_dir.empty()) {
    std::string problem;
    if (export_assets(options.export_dir, problem)) return tool_done;
    std::fprintf(stderr, "intro-record: %s\n", problem.c_str());
    return tool_failed;
  }
  // Two outputs in one file would leave neither whole, and lose what was there.
  std::string repeated = repeated_output(outputs_of(options));
  if (!repeated.empty()) {
    std::fprintf(stderr, "intro-record: %s\n", repeated.c_str());
    return tool_failed;
  }
  if (!options.keys_given) options.keys = {default_key_retrace};

  long last_key = 0;
  for (long key : options.keys) {
    headless_schedule_key(key);
    if (key > last_key) last_key = key;
  }
  // From here on a stop signal removes what was begun, even while a FIFO's
  // opening waits for its reader.
  on_abandon([] {
    trace.abandon();
    sound_outputs_abandon();
  });
  catch_stop_signals();
  set_output_interruption_hook(act_on_stop_signal);
  if (!options.trace_path.empty()) {
    if (!trace.open(options.trace_path)) {
      std::fprintf(stderr, "intro-record: %s\n", trace.problem().c_str());
      return tool_failed;
    }
    headless_on_retrace(write_trace_line);
  }
  std::string problem;
  if (!sound_outputs_open(options.wav_path, options.opl_log_path, problem)) {
    std::fprintf(stderr, "intro-record: %s\n", problem.c_str());
    return tool_failed;
  }
  if (!start_picture_outputs(options.pictures)) return tool_failed;
  start_progress(expected_show_retraces(options.keys));
  stop_at_limit(last_key, options.limit);
  headless_on_exit(finish_outputs);
  intro_main();
}
