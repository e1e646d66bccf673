/*
 * Opens the file of every requested snapshot before the show starts, fills each when its retrace
 * comes, and leaves keeping or removing them to the run's shared outputs. A failed write ends the
 * run at once; a retrace never reached fails it at the end.
 */
#include "tools/intro_record/snapshots.h"

#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/headless/headless.h"
#include "tools/common/command_line.h"
#include "tools/common/output_file.h"
#include "tools/common/run_outputs.h"
#include "tools/intro_record/png_image.h"
#include "tools/intro_record/progress.h"

namespace {
struct snapshot {
  snapshot_request request;
  output_file file;
  bool taken = false;
};

struct snapshot_state {
  std::deque<snapshot> snapshots;  // a deque: an output_file must not move
  frame_scale scale;
};
snapshot_state shots;

void take_due(long n, const uint8_t* memory, const uint8_t* colours) {
  // No early exit: several requests may name the same retrace, and each gets its own file.
  for (snapshot& shot : shots.snapshots) {
    if (shot.request.retrace != n) continue;
    // Cleared so that an old error is not blamed; a failure that sets none is reported as EIO.
    errno = 0;
    if (!write_frame_png(shot.file.stream(), memory, colours, shots.scale)) {
      report_problem("cannot write %s: %s", shot.request.path.c_str(),
                     std::strerror(errno ? errno : EIO));
      run_outputs_abandon_and_exit(tool_failed);
    }
    shot.taken = true;
  }
}

// The show must have reached every one.
bool all_taken(std::string& problem) {
  for (snapshot& shot : shots.snapshots) {
    if (shot.taken) continue;
    problem = "--snapshot " + std::to_string(shot.request.retrace) + " " + shot.request.path +
              ": the show ended after " + std::to_string(headless_retrace_count()) + " retraces";
    return false;
  }
  return true;
}
}  // namespace

bool start_snapshots(const picture_options& options) {
  shots.scale = png_scale(options);
  // The check owns no file, so it has nothing to keep or abandon.
  run_output_add({all_taken, nullptr, nullptr});
  for (const snapshot_request& request : options.snapshots) {
    snapshot& shot = shots.snapshots.emplace_back();
    shot.request = request;
    if (!shot.file.open(request.path)) {
      report_problem("%s", shot.file.problem().c_str());
      return false;
    }
    run_output_add_file(shot.file);
  }
  headless_on_retrace(take_due);
  return true;
}
