// Runs the show on the headless machine: scripted keys, virtual time, and
// what it showed written out as it goes.
#include <cstdio>

#include "intro/intro.h"
#include "intro/phase_lengths.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_recording.h"
#include "tools/common/command_line.h"
#include "tools/common/given_descriptors.h"
#include "tools/common/output_file.h"
#include "tools/common/output_target.h"
#include "tools/common/run_outputs.h"
#include "tools/common/sound_outputs.h"
#include "tools/common/stop_signals.h"
#include "tools/intro_record/console_lines.h"
#include "tools/intro_record/export_assets.h"
#include "tools/intro_record/options.h"
#include "tools/intro_record/picture_outputs.h"
#include "tools/intro_record/progress.h"

namespace {
// The manual states it too, summed by the build from the same header
// (tools/intro_record/CMakeLists.txt).
constexpr long default_key_retrace = static_retraces + first_walk_retraces;

// The trace, written a line per retrace as the show runs.
struct trace_state {
  output_file file;
};
trace_state trace;

void write_trace_line(long n, const uint8_t* memory, const uint8_t* colours) {
  char line[recording_trace_line_capacity];
  recording_trace_line(line, n, memory, colours);
  std::fputs(line, trace.file.stream());
}

bool open_trace(const std::string& path) {
  if (!trace.file.open(path)) return false;
  run_output_add_file(trace.file);
  headless_on_retrace(write_trace_line);
  return true;
}

void stop_at_limit(long last_key, long limit) {
  headless_on_retrace([=](long n, const uint8_t*, const uint8_t*) {
    if (n <= last_key + limit) return;
    report_problem(
        "the show still runs %ld retraces after the last scripted key (--limit); stopped", limit);
    run_outputs_abandon_and_exit(tool_failed);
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

// An output in the folder --png-dir names would be lost with it when the
// frames' new folder takes its place.
std::string inside_frames_folder(const std::vector<named_output>& outputs,
                                 const std::string& png_dir) {
  if (png_dir.empty()) return "";
  std::string folder = output_identity(png_dir);
  for (const named_output& output : outputs) {
    size_t slash = output.name.rfind('/');
    if (output.option == "--png-dir" || slash == std::string::npos) continue;
    std::string parent = slash == 0 ? "/" : output.name.substr(0, slash);
    if (output_identity(parent) == folder)
      return output.option + " " + output.name + " is inside --png-dir " + png_dir +
             ", which the frames replace";
  }
  return "";
}
}  // namespace

int main(int argc, char** argv) {
  take_given_descriptors();
  record_options options;
  if (!parse_record_options(argc, argv, options)) return tool_failed;
  if (!options.export_dir.empty()) {
    run_outputs_start("intro-record");
    catch_stop_signals();
    export_assets(options.export_dir);
    return tool_done;
  }
  // Two outputs in one file would leave neither whole, and lose what was there.
  std::string repeated = repeated_output(outputs_of(options));
  if (repeated.empty())
    repeated = inside_frames_folder(outputs_of(options), options.pictures.png_dir);
  if (!repeated.empty()) {
    report_tool_problem("intro-record", repeated);
    return tool_failed;
  }
  if (!options.keys_given) options.keys = {default_key_retrace};

  long last_key = 0;
  for (long key : options.keys) {
    headless_schedule_key(key);
    if (key > last_key) last_key = key;
  }
  // A sound too long for a WAV file is known before the show runs.
  long retraces = expected_show_retraces(options.keys);
  std::string problem;
  if (!options.wav_path.empty() && retraces > 0 &&
      !wav_holds_sound_until(headless_retrace_moment(retraces), problem)) {
    report_tool_problem("intro-record", "--wav " + options.wav_path + ": " + problem);
    return tool_failed;
  }
  // From here on a stop signal or a failed write removes what was begun,
  // even while a FIFO's opening waits for its reader.
  run_outputs_start("intro-record");
  catch_stop_signals();
  headless_on_retrace([](long, const uint8_t*, const uint8_t*) { act_on_stop_signal(); });
  if (!options.trace_path.empty() && !open_trace(options.trace_path))
    run_fail(trace.file.problem());
  if (!sound_outputs_open(options.wav_path, options.opl_log_path, problem)) run_fail(problem);
  if (!start_picture_outputs(options.pictures)) run_outputs_abandon_and_exit(tool_failed);
  // Where the closing lines go is settled once the outputs have taken
  // standard output or not.
  if (!console_lines_writable(problem)) run_fail(problem);
  write_console_lines();
  start_progress(retraces);
  stop_at_limit(last_key, options.limit);
  // Every output is finished and checked before the first is kept.
  headless_on_exit([](int) {
    std::string problem;
    if (!console_lines_closed(problem)) run_fail(problem);
    run_outputs_keep();
  });
  intro_main();
}
