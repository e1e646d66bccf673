#!/usr/bin/env bash
# The stop signals a user chose for the tools: one ignored when a tool
# started (nohup, a background job of a script) stays ignored, for the tool
# and for the ffmpeg it starts; one not ignored ends the run by that signal
# with nothing kept.
# Usage: stop_signals.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
ulimit -c 0  # SIGQUIT's default action would leave a core file
source "$(dirname "$0")/../waiting.sh"

"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc
mkdir runs

# Starts a long run of one tool in runs/ through a launcher ("nohup", or
# "background": a job of a non-interactive shell, which ignores SIGINT and
# SIGQUIT for it), and waits until it has begun its outputs. Sets $running.
start() {  # tool, launcher
  local command
  if [ "$1" = recorder ]; then
    command=("$recorder" --keys 100000 --trace t.txt --wav w.wav)
  else
    command=("$renderer" --seconds 36000 --wav w.wav --opl-log o.log "$song")
  fi
  rm -f pid
  if [ "$2" = nohup ]; then
    (cd runs && exec nohup "${command[@]}" >/dev/null 2>../stderr.txt) &
    running=$!
  else
    (cd runs && bash -c '"$@" & echo $! >../pid' launcher "${command[@]}" >/dev/null 2>../stderr.txt)
    running=$(cat pid)
  fi
  wait_until "$1 under $2 to begin its outputs" holds runs
}

# Whether the run is still going after these signals, then ends it with
# SIGTERM: by that signal, with nothing left.
survives() {  # what, signals...
  local what=$1
  shift
  for number in "$@"; do kill -s "$number" "$running"; done
  sleep 0.5
  kill -0 "$running" 2>/dev/null || fail "$what: ended by $*, which it was started ignoring"
  kill -TERM "$running"
  wait_until "$what to end after SIGTERM" ended "$running"
  expect_equal "$what: files left" "$(ls -A runs)" ""
  grep -q "stopped by a signal; no output was kept" stderr.txt || fail "$what: '$(cat stderr.txt)'"
}

for tool in recorder renderer; do
  start $tool nohup
  survives "$tool under nohup" HUP
  start $tool background
  survives "$tool as a background job" INT QUIT
done

# A stop signal not ignored ends the run by it: SIGQUIT too, after the clean-up.
for tool in recorder renderer; do
  start $tool nohup
  kill -QUIT "$running"
  status=0
  { wait "$running"; } 2>/dev/null || status=$?
  expect_equal "$tool: status after SIGQUIT" "$status" "$((128 + 3))"
  expect_equal "$tool: files left after SIGQUIT" "$(ls -A runs)" ""
done

# Exporting the assets stops as cleanly: a FIFO among them waits for its
# reader, and a stop signal then leaves the old files and no temporaries.
mkdir export && echo old >export/picture_block.bin && mkfifo export/font_block.bin
"$recorder" --export-assets export >/dev/null 2>stderr.txt &
exporting=$!
wait_until "--export-assets to wait for the FIFO's reader" blocked_in "$exporting" fifo-open
kill -TERM "$exporting"
status=0
wait "$exporting" || status=$?
expect_equal "--export-assets: status after SIGTERM" "$status" "$((128 + 15))"
expect_equal "--export-assets: files after SIGTERM" "$(ls -A export | tr '\n' ' ')" "font_block.bin picture_block.bin "
expect_equal "--export-assets: old file after SIGTERM" "$(cat export/picture_block.bin)" old

# A stop signal while the finished outputs are synced to the disk (made slow
# here) still keeps none of them: it is acted on before the first is kept.
echo old >runs/t.txt
# strace writes the call into its log while it holds the call back.
strace -o syncs.log -e signal=none -e trace=fsync -e inject=fsync:delay_exit=1500000 \
  "$recorder" --keys 0,0 --trace runs/t.txt >/dev/null 2>stderr.txt &
tracer=$!
wait_until "the recorder to sync its output" grep -q '^fsync(' syncs.log
kill -TERM "$(pgrep -P "$tracer")"
wait "$tracer" || true
grep -q "stopped by a signal; no output was kept" stderr.txt || fail "SIGTERM while syncing: '$(cat stderr.txt)'"
expect_equal "files after SIGTERM while syncing" "$(ls -A runs) $(cat runs/t.txt)" "t.txt old"

# ffmpeg is given the signals as the user gave them: SIGHUP ignored under
# nohup, and SIGPIPE, which the recorder ignores for itself, at its default
# unless the user had it ignored too.
mkdir bin
cat >bin/ffmpeg <<'STANDIN'
#!/bin/sh
grep '^SigIgn:' /proc/$$/status | cut -f2 >"$(dirname "$0")/ignored"
cat <&4 >/dev/null &
cat <&3 >/dev/null
wait
STANDIN
chmod +x bin/ffmpeg
ignored_by_ffmpeg() {  # signal number: "yes" or "no"
  echo $(( (0x$(cat bin/ignored) >> ($1 - 1)) & 1 )) | sed 's/1/yes/; s/0/no/'
}
PATH="$work/bin:$PATH" nohup "$recorder" --keys 0,0 --video runs/v.mkv >/dev/null 2>&1 || true
expect_equal "SIGHUP ignored by ffmpeg under nohup" "$(ignored_by_ffmpeg 1)" yes
expect_equal "SIGPIPE ignored by ffmpeg" "$(ignored_by_ffmpeg 13)" no
PATH="$work/bin:$PATH" "$recorder" --keys 0,0 --video runs/v.mkv >/dev/null 2>&1 || true
expect_equal "SIGHUP ignored by ffmpeg without nohup" "$(ignored_by_ffmpeg 1)" no
(trap '' PIPE && PATH="$work/bin:$PATH" exec "$recorder" --keys 0,0 --video runs/v.mkv) >/dev/null 2>&1 || true
expect_equal "SIGPIPE ignored by ffmpeg when the recorder started ignoring it" "$(ignored_by_ffmpeg 13)" yes
echo "stop signals behave"
