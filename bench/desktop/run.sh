#!/usr/bin/env bash
# Runs the desktop pacing benchmark in a virtual X display, with a sound
# server of its own (PulseAudio with one null sink, which plays at the pace
# of a sound card) for the music. Google Benchmark's options are passed on
# (--benchmark_filter=music, say); DESKTOP_BENCH_SECONDS sets each loop's span.
# Usage: bench/desktop/run.sh [build directory, default build] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ $# -eq 0 ] || shift
bench=$build/bin/desktop-pacing-bench
[ -x "$bench" ] || { echo "run.sh: $bench is not built (ninja -C $build desktop_pacing_bench)" >&2; exit 2; }

pulse_dir=$(mktemp -d)
xvfb_pid= pulse_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$pulse_pid" ] || kill "$pulse_pid" 2>/dev/null || true
  [ -z "$pulse_pid" ] || wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$pulse_dir"
}
trap cleanup EXIT

source tests/virtual_display.sh
start_virtual_display || { echo "run.sh: Xvfb did not start" >&2; exit 2; }

sound=()
if command -v pulseaudio >/dev/null; then
  socket=$pulse_dir/native
  pulse_env=(HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir" PULSE_RUNTIME_PATH="$pulse_dir"
             PULSE_STATE_PATH="$pulse_dir" PULSE_CONFIG_PATH="$pulse_dir" PULSE_SERVER="unix:$socket")
  env "${pulse_env[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load=module-null-sink --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
    >"$pulse_dir/log" 2>&1 &
  pulse_pid=$!
  # Ready once it answers on its socket.
  for _ in $(seq 200); do
    env "${pulse_env[@]}" pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  sound=(SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$socket" PULSE_RUNTIME_PATH="$pulse_dir")
else
  echo "run.sh: no pulseaudio here: the music plays on the sound output SDL finds" >&2
fi
env "${sound[@]}" "$bench" "$@"
