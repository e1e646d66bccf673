#!/usr/bin/env bash
# Runs the desktop pacing benchmark in a virtual X display.
# Usage: bench/desktop/run.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bin/desktop-pacing-bench
[ -x "$bench" ] || { echo "run.sh: $bench is not built (ninja -C $build desktop_pacing_bench)" >&2; exit 2; }

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 20 display <&3 || { echo "run.sh: Xvfb did not start" >&2; exit 2; }
DISPLAY=:$display SDL_AUDIODRIVER=dummy "$bench"
