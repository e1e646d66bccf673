#!/usr/bin/env bash
# Runs the desktop program in a virtual X display, presses a key after a few
# seconds and checks that the show ends through its closing. Its sound:
#   heard      SDL's disk audio driver writes it to a file, which LEVELS_CHECKER judges
#   no-device  no audio driver can be opened: the show runs silent, without a word
#   no-card    ALSA finds no such device: the same, and ALSA's own messages stay unseen
#   home-unwritable  PulseAudio's client with a home folder it cannot write
#              into: its messages stay unseen too
#   lost       the disk driver fails at its first full buffer: the device is lost
#   stalled    the disk driver writes into a FIFO that nobody reads: the device
#              stops taking data, and the process still ends after the closing
#   stalled-signals  the same, and two SIGTERMs while it waits for the device
#              end it at once, by the signal
#   stalled-open  the FIFO has no reader at all, so opening the device waits
#              for ever: the show runs silent and ends through its closing
# Usage: desktop_disk_audio.sh PROGRAM WORK_DIR heard|no-device|no-card|home-unwritable|lost|stalled|
#          stalled-signals|stalled-open
#          [LEVELS_CHECKER [--fade]]
set -euo pipefail
program=$1 work=$2 sound=$3
shift 3
key_seconds=4.5
rm -rf "$work" && mkdir -p "$work"

case $sound in
  heard) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" ;;
  no-device) export SDL_AUDIODRIVER=no-such-driver ;;
  no-card) export SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device ;;
  # Not even root can make a folder inside /proc.
  home-unwritable) export SDL_AUDIODRIVER=pulseaudio HOME=/proc/self XDG_CONFIG_HOME= ;;
  lost) export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full ;;
  stalled | stalled-signals)
    # Held open for reading and writing here, so the program's open does not
    # wait and its writes stop once the pipe is full.
    mkfifo "$work/sound.fifo"
    exec 4<>"$work/sound.fifo"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo" ;;
  stalled-open)
    mkfifo "$work/sound.fifo"
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo" ;;
  *) echo "unknown sound case $sound" >&2; exit 2 ;;
esac

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log")
xvfb_pid=$!
show_pid=
cleanup() {
  # A program that failed its check may not answer a stop signal any more.
  [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null || true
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

status=0 expected_status=1 limit=20
if [ "$sound" = stalled-signals ]; then
  # The closing lines are out once the program is about to close the device.
  for _ in $(seq 200); do
    [ "$(wc -l <"$work/stdout.txt")" -lt 3 ] || break
    sleep 0.1
  done
  kill -TERM "$show_pid"
  sleep 0.1
  kill -TERM "$show_pid"
  expected_status=$((128 + 15)) limit=1
fi
# Looked at every 50 ms (tail --pid looks only once a second).
ended=0
for _ in $(seq $((limit * 20))); do
  kill -0 "$show_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.05
done
[ "$ended" -eq 1 ] || { echo "the program did not end within $limit s after the key" >&2; exit 1; }
wait "$show_pid" || status=$?
show_pid=
[ "$status" -eq "$expected_status" ] ||
  { echo "exit status $status, expected $expected_status" >&2; cat "$work/stderr.txt" >&2; exit 1; }
lines=$(wc -l <"$work/stdout.txt")
[ "$lines" -eq 3 ] || { echo "$lines closing lines, expected 3" >&2; cat "$work/stdout.txt" >&2; exit 1; }
case $sound in
  no-device | no-card | home-unwritable)
    [ ! -s "$work/stderr.txt" ] || { echo "a silent show wrote to standard error:" >&2; cat "$work/stderr.txt" >&2; exit 1; } ;;
esac
[ $# -eq 0 ] || "$1" "$work/sound.raw" "$key_seconds" "${@:2}"
