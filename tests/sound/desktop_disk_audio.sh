#!/usr/bin/env bash
# Runs the desktop program in a virtual X display, presses a key once the
# title picture shows (and some seconds of music have played) and checks that
# the show ends through its closing. Its sound:
#   heard      SDL's disk audio driver writes it to a file, which LEVELS_CHECKER judges
#   no-device  no audio driver can be opened: the show runs silent, without a word
#   no-card    ALSA finds no such device: the same, and ALSA's own messages stay unseen
#   home-unwritable  PulseAudio's client with a home folder it cannot write
#              into: its messages stay unseen too
#   lost       the disk driver fails at its first full buffer: the device is lost
#   stalled    the disk driver writes into a FIFO that nobody reads: the device
#              stops taking data, and the process still ends after the closing
#   stalled-signals  the same, and one SIGTERM while it waits for the device
#              ends it at once, by the signal: there is nothing left to stop
#   stalled-open  the FIFO has no reader at all, so opening the device waits
#              for ever: the show runs silent and ends through its closing
#   display-gone  the device stalled as above, the X server goes away instead
#              of a key: Xlib ends the process with exit(), which must not
#              wait for the device beyond its limit
#   display-gone-signal  the same, and one SIGTERM while it ends ends it at once
# One script for every case, past 150 lines: each is a few lines on the same
# display, window and key.
# Usage: desktop_disk_audio.sh PROGRAM WORK_DIR heard|no-device|no-card|home-unwritable|lost|stalled|
#          stalled-signals|stalled-open|display-gone|display-gone-signal [LEVELS_CHECKER [--fade]]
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
  stalled | stalled-signals | display-gone | display-gone-signal)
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

source "$(dirname "$0")/../virtual_display.sh"
xvfb_pid= show_pid=
cleanup() {
  # A program that failed its check may not answer a stop signal any more.
  [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_virtual_display "$work/xvfb.log" || { echo "Xvfb did not start" >&2; exit 1; }

"$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
show_pid=$!

# The program's window, looked for again each time: SDL may replace the
# window it opened first by another when it sets up drawing.
program_window() { xdotool search --onlyvisible --pid "$show_pid" 2>/dev/null | head -n 1; }
# Waits until the program's window shows what the test waits for, at most a
# minute however loaded the machine is, and prints the window.
wait_for_window() {
  local window
  for _ in $(seq 600); do
    window=$(program_window) || true
    if [ -n "$window" ] && "$@" "$window"; then echo "$window"; return 0; fi
    kill -0 "$show_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
any() { true; }
# The static is grey; the title picture after it is blue. A key during the
# static would only cut it short.
title_picture() {
  local saturation
  saturation=$(import -window "$1" png:- 2>/dev/null |
    convert png:- -colorspace HSL -channel G -separate +channel -format '%[fx:maxima]' info: 2>/dev/null) ||
    return 1
  awk -v s="${saturation:-0}" 'BEGIN { exit !(s > 0.3) }'
}
now() { date +%s.%N; }

window=$(wait_for_window any) ||
  { echo "the program showed no window" >&2; cat "$work/stderr.txt" >&2; exit 1; }
# The window opens right before the music starts, so the sound file begins then too.
window_shown=$(now)
# Bytes waiting in the FIFO, and what it holds when full.
fifo_fill() {
  python3 -c 'import fcntl, struct, termios
waiting = struct.unpack("i", fcntl.ioctl(4, termios.FIONREAD, b"\0" * 4))[0]
print(waiting, fcntl.fcntl(4, 1032))' 4<>"$work/sound.fifo"
}

status=0 expected_status=1 limit=20 expected_lines=3
case $sound in
  display-gone | display-gone-signal)
    # The device is stalled once the FIFO is full and the program's writes wait.
    for _ in $(seq 250); do
      read -r waiting capacity < <(fifo_fill)
      [ "$waiting" -lt "$capacity" ] || break
      sleep 0.05
    done
    [ "$waiting" -ge "$capacity" ] || { echo "the sound never filled the FIFO ($waiting of $capacity bytes)" >&2; exit 1; }
    kill -TERM "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    expected_lines=0 limit=4
    if [ "$sound" = display-gone-signal ]; then
      # Xlib's last word says that it has begun to end the process.
      for _ in $(seq 200); do
        ! grep -q "X connection" "$work/stderr.txt" || break
        sleep 0.05
      done
      kill -TERM "$show_pid"
      expected_status=$((128 + 15)) limit=1
    fi ;;
  *)
    window=$(wait_for_window title_picture) ||
      { echo "the window never showed the title picture" >&2; cat "$work/stderr.txt" >&2; exit 1; }
    # Some seconds of music before the key, for the levels to judge.
    sleep "$(awk -v shown="$window_shown" -v now="$(now)" -v wanted="$key_seconds" \
               'BEGIN { left = shown + wanted - now; print (left > 0 ? left : 0) }')"
    key_seconds=$(awk -v shown="$window_shown" -v now="$(now)" 'BEGIN { print now - shown }')
    # The key goes to the window that has the focus, and another client on
    # the display (a shared machine's) may have taken it.
    xdotool windowfocus "$window" mousemove --window "$window" 480 360 key Return ;;
esac

if [ "$sound" = stalled-signals ]; then
  # The closing lines are out once the program is about to close the device.
  for _ in $(seq 200); do
    [ "$(wc -l <"$work/stdout.txt")" -lt 3 ] || break
    sleep 0.1
  done
  kill -TERM "$show_pid"
  expected_status=$((128 + 15)) limit=1
fi
# Looked at every 50 ms (tail --pid looks only once a second).
ended=0
for _ in $(seq $((limit * 20))); do
  kill -0 "$show_pid" 2>/dev/null || { ended=1; break; }
  sleep 0.05
done
[ "$ended" -eq 1 ] || { echo "the program did not end within $limit s" >&2; exit 1; }
wait "$show_pid" || status=$?
show_pid=
[ "$status" -eq "$expected_status" ] ||
  { echo "exit status $status, expected $expected_status" >&2; cat "$work/stderr.txt" >&2; exit 1; }
lines=$(wc -l <"$work/stdout.txt")
[ "$lines" -eq "$expected_lines" ] ||
  { echo "$lines closing lines, expected $expected_lines" >&2; cat "$work/stdout.txt" >&2; exit 1; }
case $sound in
  no-device | no-card | home-unwritable)
    [ ! -s "$work/stderr.txt" ] || { echo "a silent show wrote to standard error:" >&2; cat "$work/stderr.txt" >&2; exit 1; } ;;
esac
[ $# -eq 0 ] || "$1" "$work/sound.raw" "$key_seconds" "${@:2}"
