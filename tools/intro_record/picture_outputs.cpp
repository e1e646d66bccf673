#include "tools/intro_record/picture_outputs.h"

#include "tools/common/command_line.h"
#include "tools/common/run_outputs.h"
#include "tools/intro_record/png_frames.h"
#include "tools/intro_record/snapshots.h"
#include "tools/intro_record/video_output.h"

bool start_picture_outputs(const picture_options& options) {
  if (!check_picture_options(options)) return false;
  // Snapshots first: at the end their check that the show reached them comes
  // before the slower finish of the others.
  bool started = (options.snapshots.empty() || start_snapshots(options)) &&
                 (options.png_dir.empty() || start_png_frames(options)) &&
                 (options.video_path.empty() || start_video_output(options));
  if (!started) run_outputs_abandon_and_exit(tool_failed);
  return true;
}
