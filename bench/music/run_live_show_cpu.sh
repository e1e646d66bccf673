#!/usr/bin/env bash
# Runs the live-show CPU comparison in a virtual X display.
# Usage: bench/music/run_live_show_cpu.sh [build directory, default build] [seconds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bench/music/live-show-cpu
[ -x "$bench" ] || { echo "run_live_show_cpu.sh: $bench is not built" >&2; exit 2; }

source tests/virtual_display.sh
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
start_virtual_display || { echo "run_live_show_cpu.sh: Xvfb did not start" >&2; exit 2; }
"$bench" "$build/bin/walruses-intro" "${2:-10}"
