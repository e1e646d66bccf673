#!/usr/bin/env bash
# Runs the live-show CPU comparison in a virtual X display.
# Usage: bench/music/run_live_show_cpu.sh [build directory, default build] [seconds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bench/music/live-show-cpu
[ -x "$bench" ] || { echo "run_live_show_cpu.sh: $bench is not built" >&2; exit 2; }

# -noreset: a server that starts afresh when its last client leaves refuses
# the next one meanwhile.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -t 60 display <&3 || { echo "run_live_show_cpu.sh: Xvfb did not start" >&2; exit 2; }
DISPLAY=:$display "$bench" "$build/bin/walruses-intro" "${2:-10}"
