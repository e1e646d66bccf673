#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show in a window (or, with
# no display, records it to a video file).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-packages.sh
bash scripts/build.sh

# Where there is no display to open a window on, the show is recorded to a
# video file instead, and the script says where it is.
record_instead() {
  local video="$PWD/walruses-intro.mp4" status=0
  echo "No display here: recording the show to $video instead." >&2
  build/bin/intro-record --video "$video" || status=$?
  [ "$status" -eq 1 ] || exit "$status"  # the show itself always ends with status 1
  echo "The show, with its sound, is in $video"
}

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  record_instead
  exit 0
fi
status=0
build/bin/intro || status=$?
# 2: no window could be opened, and the program has said why in one line.
if [ "$status" -eq 2 ]; then
  record_instead
  exit 0
fi
exit "$status"
