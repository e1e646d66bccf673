#!/usr/bin/env bash
# A run that fails at a write, the reader of standard output gone, a full
# device or disk: it ends at once with the reason and status 2, and leaves
# every old file as it was.
# Usage: failed_writes.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 work=$3
# A file system mounted by an earlier run that was killed is let go first.
if [ -d "$work/small" ] && mountpoint -q "$work/small"; then umount -l "$work/small"; fi
rm -rf "$work" && mkdir -p "$work" && cd "$work"
"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc

# The reader of standard output goes away: the run ends with status 2 and
# its reason, and the other outputs' old files are as they were.
echo old >w.wav
echo old >o.log
status=0
"$recorder" --keys 0,20000 --wav w.wav --opl-log o.log --trace - 2>message.txt | head -c 10 >/dev/null ||
  status=${PIPESTATUS[0]}
expect_equal "recorder: status when the trace's reader went away" "$status" 2
expect_equal "recorder: message" "$(cat message.txt)" "intro-record: cannot write standard output: Broken pipe"
status=0
"$renderer" --seconds 600 --wav w.wav --opl-log - "$song" 2>message.txt | head -c 10 >/dev/null ||
  status=${PIPESTATUS[0]}
expect_equal "renderer: status when the log's reader went away" "$status" 2
expect_equal "renderer: message" "$(cat message.txt)" "hsc-render: cannot write standard output: Broken pipe"
expect_equal "old WAV after the failed runs" "$(cat w.wav)" old
expect_equal "old log after the failed runs" "$(cat o.log)" old
expect_equal "files after the failed runs" "$(echo $(ls -A))" "assets message.txt o.log w.wav"

# A write error stops the run at once: a trace going out through a FIFO gets
# no further than the first block of the WAV that cannot be written.
if [ -c /dev/full ]; then
  mkfifo lines
  wc -l <lines >count.txt &
  counter=$!
  status=0
  "$recorder" --keys 0,100000 --trace lines --wav /dev/full --opl-log o.log >/dev/null 2>message.txt || status=$?
  wait $counter
  expect_equal "status on a full device" "$status" 2
  expect_equal "message on a full device" "$(cat message.txt)" "intro-record: cannot write /dev/full: No space left on device"
  [ "$(cat count.txt)" -lt 1000 ] || fail "the run went on for $(cat count.txt) retraces after the WAV failed"
  expect_equal "old log after a full device" "$(cat o.log)" old
  rm lines count.txt
fi
# And so on a real file system that fills, where one can be mounted here.
mkdir small
if mount -t tmpfs -o size=1m tmpfs small 2>/dev/null; then
  trap 'umount -l "$work/small"' EXIT
  echo old >small/t.txt
  for tool in recorder renderer; do
    status=0
    if [ $tool = recorder ]; then
      "$recorder" --keys 0,100000 --opl-log o.log --wav small/w.wav --trace small/t.txt >/dev/null 2>message.txt ||
        status=$?
    else
      "$renderer" --seconds 600 --opl-log o.log --wav small/w.wav "$song" 2>message.txt || status=$?
    fi
    expect_equal "$tool: status on a full disk" "$status" 2
    expect_equal "$tool: message" "$(cat message.txt)" \
      "$(basename "${!tool}"): cannot write small/w.wav: No space left on device"
    expect_equal "$tool: files on the full disk" "$(echo $(ls -A small))" t.txt
    expect_equal "$tool: old trace" "$(cat small/t.txt)" old
    expect_equal "$tool: old log" "$(cat o.log)" old
  done
  umount -l small
  trap - EXIT
else
  echo "cannot mount a file system here: the full disk is only stood in for by /dev/full"
fi
rmdir small
echo "failed writes behave"
