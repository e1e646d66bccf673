#!/usr/bin/env bash
# Installs what is missing, builds the show, and runs it in a window (or, with
# no display, records it to a video file). One line a step; apt's and the
# build's output go to build/logs/. Ends with status 0 once the show has ended
# as it should: by design the show's closing always ends it with status 1,
# which is taken here to mean just that.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh
bash scripts/install-packages.sh show
bash scripts/build.sh show

# Where there is no display to open a window on, the show is recorded to a
# video file instead, and the script says where it is.
record_instead() {
  local video="$PWD/out/walruses-intro.mp4" status=0
  mkdir -p out
  echo "No display here: recording the show to $video instead." >&2
  step "build the recorder" cmake --build build --target intro-record
  build/bin/intro-record --video "$video" || status=$?
  [ "$status" -eq 1 ] || exit "$status"
  echo "The show, with its sound, is in $video"
}

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  record_instead
  exit 0
fi
status=0
build/bin/walruses-intro || status=$?
case $status in
  1) exit 0 ;;
  # No window could be opened, and the program has said why in one line.
  2) record_instead ;;
  *) exit "$status" ;;
esac
