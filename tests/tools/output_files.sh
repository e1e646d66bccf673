#!/usr/bin/env bash
# What both tools do to the files the user names: a name of an open
# descriptor is written into it (">>" appends), a replaced file keeps what the
# user set on it, and a file the user may not write is refused before the
# run. (A run that fails at a write is failed_writes.sh's.)
# Usage: output_files.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
# Runs a tool, taking the show's own status 1 as success.
run() { local status=0; "$@" || status=$?; [ "$status" -le 1 ] || fail "$*: exit status $status"; }

"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc
mkdir reference
(cd reference && run "$recorder" --keys 0,0 --trace t.txt --wav w.wav >/dev/null &&
  run "$renderer" --ticks 40 --opl-log o.log --wav w40.wav "$song")

# A name of an open descriptor, however spelt, is written into it: what the
# shell appended to stays, and the output follows it.
ln -s /dev/stdout to-stdout
ln -s /proc/self/fd/3 to-three
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 /proc/thread-self/fd/1 to-stdout; do
  echo "kept line" >run.log
  run "$recorder" --keys 0,0 --trace "$name" >>run.log 2>/dev/null
  cmp -s run.log <(echo "kept line"; cat reference/t.txt) || fail "--trace $name >>run.log did not append the trace"
  echo "kept line" >run.log
  run "$renderer" --ticks 40 --opl-log "$name" "$song" >>run.log
  cmp -s run.log <(echo "kept line"; cat reference/o.log) || fail "hsc-render --opl-log $name >>run.log did not append"
done
for name in /dev/fd/3 /proc/self/fd/3 to-three; do
  echo "kept line" >three.log
  run "$recorder" --keys 0,0 --trace "$name" 3>>three.log >/dev/null
  cmp -s three.log <(echo "kept line"; cat reference/t.txt) || fail "--trace $name 3>>three.log did not append"
done
# Taken over, descriptor 1 is no longer where the show's lines go, as with "-".
run "$recorder" --keys 0,0 --trace /dev/stdout >trace.txt 2>lines.txt
cmp -s trace.txt reference/t.txt || fail "--trace /dev/stdout >FILE is not the trace"
expect_equal "closing lines with --trace /dev/stdout" "$(wc -l <lines.txt)" 3
# A WAV into a descriptor that can go back gets its real header, written
# where the output began; one that appends keeps the streamed header.
{ printf 'head'; run "$renderer" --ticks 40 --wav /dev/stdout "$song"; } >after-head.wav
cmp -s after-head.wav <(printf 'head'; cat reference/w40.wav) || fail "--wav /dev/stdout after 4 bytes differs"
printf 'head' >appended.wav
run "$renderer" --ticks 40 --wav /dev/fd/1 "$song" >>appended.wav
cmp -s <(tail -c +49 appended.wav) <(tail -c +45 reference/w40.wav) || fail "--wav >> lost samples"
expect_equal "start of the appended WAV" "$(head -c 8 appended.wav)" "headRIFF"
# ffmpeg writes into the descriptor itself, not into a file it opens afresh.
echo "kept line" >video.log
ln -s /proc/self/fd/3 three.mkv
run "$recorder" --keys 0,0 --video three.mkv 3>>video.log >/dev/null
expect_equal "first line of the video's log" "$(head -n 1 video.log)" "kept line"
expect_equal "Matroska after it" "$(tail -c +11 video.log | head -c 4 | od -An -tx1 | tr -d ' ')" 1a45dfa3
# An output written into the terminal that standard error is gets no progress
# line drawn into it.
for tool in recorder renderer; do
  if [ $tool = recorder ]; then
    command="'$recorder' --keys 0,0 --trace /dev/stderr >/dev/null"
  else
    command="'$renderer' --seconds 3 --opl-log /dev/stderr '$song'"
  fi
  script -qec "$command" /dev/null >terminal.txt </dev/null || true
  ! grep -aq "ing: " terminal.txt || fail "$tool: a progress line in the output on standard error"
  grep -aq "^1 " terminal.txt || fail "$tool: no output on the terminal"
done
rm terminal.txt
# A descriptor not open for writing is refused, with the system's reason.
status=0
message=$("$recorder" --keys 0,0 --trace /dev/fd/7 2>&1 >/dev/null) || status=$?
expect_equal "status for a closed descriptor" "$status" 2
expect_equal "message for a closed descriptor" "$message" "intro-record: cannot write /dev/fd/7: Bad file descriptor"
status=0
message=$("$renderer" --ticks 4 --wav /dev/fd/5 "$song" 2>&1 5</dev/null) || status=$?
expect_equal "status for a read-only descriptor" "$status" 2
expect_equal "message for a read-only descriptor" "$message" "hsc-render: cannot write /dev/fd/5: Bad file descriptor"
rm -f run.log three.log trace.txt lines.txt after-head.wav appended.wav video.log three.mkv

# A replaced file is a new file with the old one's mode; another hard link to
# the old one keeps the old bytes. (Root's cases, a read-only file and
# another user's, are output_files_as_root.sh's.)
modes=(600 640 755 2755)
for mode in "${modes[@]}"; do
  echo old >"m$mode"
  chmod "$mode" "m$mode"
done
ln m600 m600-link
mkdir -m 700 m700-frames  # an empty folder that --png-dir replaces
run "$recorder" --keys 0,0 --trace m600 --wav m640 --snapshot 5 m755 --png-dir m700-frames >/dev/null
run "$renderer" --ticks 40 --opl-log m2755 "$song"
for mode in "${modes[@]}"; do expect_equal "mode of m$mode after the run" "$(stat -c %a "m$mode")" "$mode"; done
expect_equal "mode of the frames' folder" "$(stat -c %a m700-frames)" 700
cmp -s m600 reference/t.txt || fail "the 0600 file was not replaced"
expect_equal "the other hard link" "$(cat m600-link)" old
rm -rf m*

# A file the user may not write is refused: root may write it, so as root
# output_files_as_root.sh checks this as another user.
[ "$(id -u)" = 0 ] || bash "$here/refused_outputs.sh" "$recorder" "$renderer" "$song" "$work/refused"
rm -rf refused

# An output inside the folder --png-dir names, new or empty, is refused
# before the run: the frames' new folder would take its place.
for made in no yes; do
  rm -rf frames
  [ $made = no ] || mkdir frames
  status=0
  "$recorder" --keys 0,0 --png-dir frames --snapshot 5 frames/cover.png >/dev/null 2>message.txt || status=$?
  expect_equal "status for a snapshot inside --png-dir" "$status" 2
  expect_equal "message for it" "$(cat message.txt)" \
    "intro-record: --snapshot 5 frames/cover.png is inside --png-dir frames, which the frames replace"
done
rm -rf frames

# A show whose sound is longer than a WAV file holds (4 GiB) is refused
# before it runs, not after hours of it.
status=0
timeout 20 "$recorder" --keys 4000000 --wav long.wav >/dev/null 2>message.txt || status=$?
expect_equal "status for a WAV too long" "$status" 2
expect_equal "message for it" "$(cat message.txt)" \
  "intro-record: --wav long.wav: the sound is too long for a WAV file (4 GiB at most)"
[ ! -e long.wav ] || fail "a WAV too long was begun"
echo "output files behave"
