# An encoder that stops part way, and a stop signal wherever the recorder
# waits: the run ends with its reason or by the signal, and keeps nothing.
work_dir=$2
# A file system mounted by an earlier run that was killed is let go first, so
# that the folder can be made afresh.
if [ -d "$work_dir/full" ] && mountpoint -q "$work_dir/full"; then umount -l "$work_dir/full"; fi
source "$(dirname "$0")/common.sh"

# An encoder that reports an error and stops taking input (a full disk) ends
# the run: exit 2 with its reason, nothing left, however it stops.
expect_encoder_failure() {  # what, video path
  local status=0
  timeout -s KILL 60 "${runner[@]}" "$recorder" --video "$2" >/dev/null 2>stderr.txt || status=$?
  expect_equal "status when $1" "$status" "2"
  grep -q "No space left on device" stderr.txt || fail "$1: message '$(cat stderr.txt)'"
  expect_equal "lines when $1" "$(wc -l <stderr.txt)" "1"
  rm stderr.txt
}
# A stand-in that reads a little, reports a full disk, then reads no more and
# ends only once its input is closed, as ffmpeg does.
mkdir bin
cat >bin/ffmpeg <<'STANDIN'
#!/usr/bin/env python3
import os, select, sys
taken = 0
while taken < 2000000:
    taken += len(os.read(3, 65536))
sys.stderr.write("av_interleaved_write_frame(): No space left on device\n")
sys.stderr.flush()
watch = select.poll()
watch.register(3, 0)  # only the end of the input
while not any(event & select.POLLHUP for _, event in watch.poll()):
    pass
sys.exit(1)
STANDIN
chmod +x bin/ffmpeg
runner=(env PATH="$work/bin:$PATH")
expect_encoder_failure "the stand-in fills its disk" v.mp4
expect_equal "files left by the stand-in" "$(echo $(ls -A))" "bin"
runner=()
rm -r bin
# A real file system that fills up, where this machine lets us mount one.
mkdir full
if mount -t tmpfs -o size=3m tmpfs full 2>/dev/null; then
  trap 'umount -l "$work/full"' EXIT
  expect_encoder_failure "the disk is full" full/v.mp4
  expect_equal "files on the full disk" "$(ls -A full)" ""
  umount -l full
  trap - EXIT
else
  echo "cannot mount a file system here: the full disk is only stood in for"
fi
rmdir full

# One SIGTERM ends a run by that signal, with nothing kept, wherever it waits.
expect_ended_by_sigterm() {  # pid, what it waits on
  kill -TERM "$1"
  local end=$((SECONDS + wait_limit))
  until ended "$1"; do
    if [ "$SECONDS" -ge "$end" ]; then
      kill -KILL "$1"
      fail "$2: still running $wait_limit s after one SIGTERM"
    fi
    sleep 0.05
  done
  local status=0
  wait "$1" || status=$?
  expect_equal "$2: status after SIGTERM" "$status" "$((128 + 15))"
  expect_equal "$2: message" "$(cat stderr.txt)" "intro-record: stopped by a signal; no output was kept"
  rm stderr.txt
}
# A frame half written to an encoder that never reads.
mkdir bin
printf '#!/bin/sh\necho $$ >"$(dirname "$0")/pid"\nexec sleep 600\n' >bin/ffmpeg
chmod +x bin/ffmpeg
PATH="$work/bin:$PATH" "$recorder" --keys 100000 --video v.mp4 >/dev/null 2>stderr.txt &
recording=$!
wait_until "the stand-in encoder to start" test -s bin/pid
wait_until "the recorder to be stuck writing a frame" blocked_in "$recording" poll
expect_ended_by_sigterm "$recording" "a stuck encoder"
! kill -0 "$(cat bin/pid)" 2>/dev/null || fail "the stand-in encoder was left running"
rm -r bin
expect_equal "files left after SIGTERM" "$(echo $(ls -A))" ""
# A FIFO that no reader has opened yet, after another output was begun.
mkfifo lonely
"$recorder" --keys 0,0 --trace t.txt --wav lonely >/dev/null 2>stderr.txt &
recording=$!
wait_until "the recorder to wait for the FIFO's reader" blocked_in "$recording" fifo-open
expect_ended_by_sigterm "$recording" "waiting for a FIFO's reader"
expect_equal "files left after SIGTERM at a FIFO" "$(echo $(ls -A))" "lonely"
