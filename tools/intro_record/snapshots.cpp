#include "tools/intro_record/snapshots.h"

#include <cerrno>
#include <cstring>
#include <deque>

#include "platform/headless/headless.h"
#include "tools/common/command_line.h"
#include "tools/common/output_file.h"
#include "tools/intro_record/cleanup.h"
#include "tools/intro_record/png_image.h"
#include "tools/intro_record/progress.h"

namespace {
struct snapshot {
  snapshot_request request;
  output_file file;
  bool taken = false;
};

std::deque<snapshot> snapshots;  // a deque: an output_file must not move
frame_scale scale;

void take_due(long n, const uint8_t* memory, const uint8_t* colours) {
  for (snapshot& shot : snapshots) {
    if (shot.request.retrace != n) continue;
    errno = 0;
    if (!write_frame_png(shot.file.stream(), memory, colours, scale)) {
      report_problem("cannot write %s: %s", shot.request.path.c_str(),
                   std::strerror(errno ? errno : EIO));
      abandon_outputs_and_exit(tool_failed);
    }
    shot.taken = true;
  }
}

void abandon_snapshots() {
  for (snapshot& shot : snapshots) shot.file.abandon();
}

void keep_snapshots(int) {
  for (snapshot& shot : snapshots) {
    if (!shot.taken) {
      report_problem("--snapshot %ld %s: the show ended after %ld retraces",
                   shot.request.retrace, shot.request.path.c_str(), headless_retrace_count());
      abandon_outputs_and_exit(tool_failed);
    }
  }
  for (snapshot& shot : snapshots) {
    if (!shot.file.commit()) {
      report_problem("%s", shot.file.problem().c_str());
      abandon_outputs_and_exit(tool_failed);
    }
  }
}
}  // namespace

bool start_snapshots(const picture_options& options) {
  scale = png_scale(options);
  for (const snapshot_request& request : options.snapshots) {
    snapshot& shot = snapshots.emplace_back();
    shot.request = request;
    if (!shot.file.open(request.path)) {
      report_problem("%s", shot.file.problem().c_str());
      abandon_snapshots();
      return false;
    }
  }
  on_abandon(abandon_snapshots);
  headless_on_retrace(take_due);
  headless_on_exit(keep_snapshots);
  return true;
}
