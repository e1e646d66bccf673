#include "tools/common/run_outputs.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/output_file.h"
#include "tools/common/output_target.h"
#include "tools/common/progress_line.h"
#include "tools/common/stop_signals.h"

namespace {
struct run_entry {
  run_output steps;
  bool settled = false;  // kept or abandoned
};

// Nothing is taken out of `outputs` while the run lasts: a step that fails
// may end the run from inside another's call.
struct run_state {
  const char* tool = "";
  std::vector<run_entry> outputs;
  bool ending = false;  // abandoning: a failure on the way changes nothing
};
run_state run;

void fail_on_write(const std::string& problem) { run_fail(problem); }
}  // namespace

void run_outputs_start(const char* tool) {
  run.tool = tool;
  set_output_failure_hook(fail_on_write);
  set_output_interruption_hook(act_on_stop_signal);
}

void run_output_add(run_output output) { run.outputs.push_back({std::move(output)}); }

void run_output_add_file(output_file& file) {
  run_output_add({[&file](std::string& problem) {
                    if (file.finish()) return true;
                    problem = file.problem();
                    return false;
                  },
                  [&file](std::string& problem) {
                    if (file.keep()) return true;
                    problem = file.problem();
                    return false;
                  },
                  [&file] { file.abandon(); }});
}

void report_run_problem(const std::string& problem) {
  progress_clear();
  report_tool_problem(run.tool, problem);
}

void run_outputs_abandon() {
  for (auto entry = run.outputs.rbegin(); entry != run.outputs.rend(); ++entry) {
    if (entry->settled) continue;
    entry->settled = true;
    if (entry->steps.abandon) entry->steps.abandon();
  }
}

void act_on_stop_signal() {
  output_files_check_writes();
  int number = stop_signal_arrived();
  if (number == 0) return;
  run_outputs_abandon();
  report_run_problem("stopped by a signal; no output was kept");
  std::fflush(stdout);
  end_by_signal(number);
}

void run_outputs_abandon_and_exit(int status) {
  if (!run.ending) {
    run.ending = true;
    run_outputs_abandon();
  }
  std::fflush(stdout);
  std::_Exit(status);
}

void run_fail(const std::string& problem) {
  if (!run.ending) report_run_problem(problem);
  run_outputs_abandon_and_exit(tool_failed);
}

void run_outputs_keep() {
  std::string problem;
  for (size_t i = 0; i < run.outputs.size(); ++i) {
    const run_output& steps = run.outputs[i].steps;
    if (steps.finish && !steps.finish(problem)) run_fail(problem);
  }
  hold_stop_signals();
  // One that came while they were finished (a sync of the disk takes no
  // signal) still keeps them all out.
  act_on_stop_signal();
  // A rename fails only when the directory changed under the run; those not
  // moved yet are then removed, as after any failure.
  for (size_t i = 0; i < run.outputs.size(); ++i) {
    run_entry& entry = run.outputs[i];
    entry.settled = true;
    if (entry.steps.keep && !entry.steps.keep(problem)) run_fail(problem);
  }
  release_stop_signals();
}
