#!/usr/bin/env bash
# A file the user may not write is refused before the run, with the shell's
# reason, and nothing else is written. For a user who is not root, as root
# may write it: output_files.sh runs this as the user it runs as, and
# output_files_as_root.sh as nobody.
# Usage: refused_outputs.sh INTRO_RECORD HSC_RENDER SONG WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 song=$3 work=$4
[ "$(id -u)" -ne 0 ] || fail "refused_outputs.sh runs as root, who may write any file"
mkdir -p "$work/mine" && cd "$work"
echo old >mine/locked.wav
echo old >mine/trace.txt
chmod 444 mine/locked.wav
for tool in recorder renderer; do
  status=0
  if [ $tool = recorder ]; then
    (cd mine && "$recorder" --keys 0,0 --trace trace.txt --wav locked.wav --opl-log new.log) \
      >/dev/null 2>message.txt || status=$?
  else
    (cd mine && "$renderer" --ticks 4 --opl-log new.log --wav locked.wav "$song") 2>message.txt || status=$?
  fi
  expect_equal "$tool: status for a read-only file" "$status" 2
  expect_equal "$tool: message" "$(cat message.txt)" "$(basename "${!tool}"): cannot write locked.wav: Permission denied"
  expect_equal "$tool: files beside the read-only one" "$(echo $(ls -A mine))" "locked.wav trace.txt"
  expect_equal "$tool: the other output" "$(cat mine/trace.txt)" old
done
rm -rf mine message.txt
