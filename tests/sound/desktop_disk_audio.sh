#!/usr/bin/env bash
# Runs the desktop program in a virtual X display, presses a key after a few
# seconds and checks that the show ends through its closing. Its sound:
#   heard      SDL's disk audio driver writes it to a file, which LEVELS_CHECKER judges
#   no-device  no audio driver can be opened: the show runs silent, without a word
#   no-card    ALSA finds no such device: the same, and ALSA's own messages stay unseen
#   lost       the disk driver fails at its first full buffer: the device is lost
# Usage: desktop_disk_audio.sh PROGRAM WORK_DIR heard|no-device|no-card|lost [LEVELS_CHECKER [--fade]]
set -euo pipefail
program=$1 work=$2 sound=$3
shift 3
key_seconds=4.5
rm -rf "$work" && mkdir -p "$work"

case $sound in
  heard) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" ;;
  no-device) export SDL_AUDIODRIVER=no-such-driver ;;
  no-card) export SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device ;;
  lost) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full ;;
  *) echo "unknown sound case $sound" >&2; exit 2 ;;
esac

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log")
xvfb_pid=$!
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
read -r -t 20 display <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

"$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
show_pid=$!

window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$show_pid" 2>/dev/null | head -n 1) || true
[ -n "$window" ] || { echo "the program showed no window" >&2; cat "$work/stderr.txt" >&2; exit 1; }
# The window opens right before the music starts, so the sound file begins then too.
sleep "$key_seconds"
xdotool mousemove --window "$window" 480 360 key Return

status=0
timeout 20 tail --pid="$show_pid" -f /dev/null || { echo "the program did not end after the key" >&2; exit 1; }
wait "$show_pid" || status=$?
show_pid=
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1" >&2; cat "$work/stderr.txt" >&2; exit 1; }
lines=$(wc -l <"$work/stdout.txt")
[ "$lines" -eq 3 ] || { echo "$lines closing lines, expected 3" >&2; cat "$work/stdout.txt" >&2; exit 1; }
case $sound in
  no-device | no-card)
    [ ! -s "$work/stderr.txt" ] || { echo "a silent show wrote to standard error:" >&2; cat "$work/stderr.txt" >&2; exit 1; } ;;
esac
[ $# -eq 0 ] || "$1" "$work/sound.raw" "$key_seconds" "${@:2}"
