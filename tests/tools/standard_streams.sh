#!/usr/bin/env bash
# What both tools do with the descriptors they are started with: a closed
# standard one never becomes an output (and what was meant for it fails as
# closed), a file the shell has open for them is written through that
# descriptor however it is named, and the last write to standard output is
# checked like any other.
# Usage: standard_streams.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"

"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc
mkdir reference
(cd reference && { "$recorder" --keys 0,0 --trace t.txt --wav w.wav >lines.txt || [ $? = 1 ]; } &&
  "$renderer" --ticks 40 --opl-log o.log "$song")

# A closed standard descriptor: the outputs do not take its number, and what
# was to go there fails as it would have, before the show runs. Each case is
# its redirections, the arguments, what is said, and the bytes that reach
# standard output through a pipe (for the last case).
while IFS='|' read -r tool redirection arguments expected; do
  rm -f out.* message.txt
  status=0
  # shellcheck disable=SC2086
  eval "\"\$$tool\" $arguments $redirection" 2>message.txt >piped.bin || status=$?
  [[ $redirection == *"2>&-"* ]] && expected=""
  expect_equal "status of $tool $arguments $redirection" "$status" 2
  expect_equal "message of $tool $arguments $redirection" "$(cat message.txt)" "$expected"
  expect_equal "files left by $tool $arguments $redirection" "$(echo $(ls -A | grep '^out' || true))" ""
done <<CASES
recorder|>&-|--keys 0,0 --trace out.txt|intro-record: cannot write the closing lines to standard output: Bad file descriptor
recorder|>&-|--keys 0,0 --wav out.wav --opl-log out.log|intro-record: cannot write the closing lines to standard output: Bad file descriptor
recorder|>&-|--keys 0,0 --trace -|intro-record: cannot write standard output: Bad file descriptor
recorder|>&-|--keys 0,0 --trace /dev/stdout --wav out.wav|intro-record: cannot write /dev/stdout: Bad file descriptor
recorder|2>&-|--keys 0,0 --wav /dev/stdout|
recorder|>&-|--help|intro-record: cannot write standard output: Bad file descriptor
renderer|>&-|--ticks 4 --wav - "$song"|hsc-render: cannot write standard output: Bad file descriptor
renderer|>&-|--version|hsc-render: cannot write standard output: Bad file descriptor
CASES
# With standard error closed, nothing of the WAV went out either.
expect_equal "bytes sent with standard error closed" "$(stat -c %s piped.bin)" 0
# Where nothing goes to a closed standard output, it is no error.
"$renderer" --ticks 40 --opl-log out.log "$song" >&-
cmp -s out.log reference/o.log || fail "hsc-render with standard output closed: another log"
rm -f out.log piped.bin message.txt

# The last write to standard output is checked: a full device fails the run
# and keeps no output.
if [ -c /dev/full ]; then
  for arguments in "--keys 0,0 --trace out.txt" "--help"; do
    status=0
    # shellcheck disable=SC2086
    "$recorder" $arguments >/dev/full 2>message.txt || status=$?
    expect_equal "status of $arguments >/dev/full" "$status" 2
    [[ $(cat message.txt) == *"standard output: No space left on device" ]] ||
      fail "$arguments >/dev/full: '$(cat message.txt)'"
  done
  [ ! -e out.txt ] || fail "a trace kept when the closing lines could not be written"
  rm message.txt
fi

# A name of a file the shell has open for the tool, however spelt, is
# written through that descriptor: nothing the shell writes is lost, and the
# closing lines go to standard error, as for "-".
bash -c 'exec >>session.log; echo before; "$1" --keys 0,0 --trace /proc/$$/fd/1; echo after' \
  _ "$recorder" 2>lines.txt || [ $? = 1 ]
cmp -s session.log <(echo before; cat reference/t.txt; echo after) || fail "the shell's /proc/\$\$/fd/1 lost its lines"
cmp -s lines.txt reference/lines.txt || fail "the closing lines did not go to standard error"
# The shell's descriptor named while the tool's own output goes elsewhere is
# another process's: one that appends is appended to, as the shell's ">"
# would open it, so that what the shell wrote there before and after stays.
rm session.log
bash -c 'exec >>session.log; echo before; "$1" --keys 0,0 --trace /proc/$$/fd/1 >/dev/null 2>&1; echo after' \
  _ "$recorder"
cmp -s session.log <(echo before; cat reference/t.txt; echo after) ||
  fail "the shell's /proc/\$\$/fd/1, not given to the recorder, lost its lines"
rm session.log
bash -c 'exec >>session.log; echo before; "$1" --ticks 40 --opl-log /proc/$$/fd/1 "$2" >/dev/null; echo after' \
  _ "$renderer" "$song"
cmp -s session.log <(echo before; cat reference/o.log; echo after) ||
  fail "the shell's /proc/\$\$/fd/1, not given to hsc-render, lost its lines"
echo "kept line" >same.log
{ "$recorder" --keys 0,0 --trace same.log >>same.log || [ $? = 1 ]; } 2>/dev/null
cmp -s same.log <(echo "kept line"; cat reference/t.txt) || fail "--trace same.log >>same.log lost the kept line"
echo "kept line" >same.log
"$renderer" --ticks 40 --opl-log ./same.log "$song" 3>>same.log
cmp -s same.log <(echo "kept line"; cat reference/o.log) || fail "--opl-log ./same.log 3>>same.log"
# The shell's standard output a pipe: the trace goes through it alone. (A
# command after the tool keeps bash from becoming it.)
{ bash -c '"$1" --keys 0,0 --trace /proc/$$/fd/1; exit $?' _ "$recorder" 2>/dev/null || [ $? = 1 ]; } |
  cat >piped.txt
cmp -s piped.txt reference/t.txt || fail "the shell's pipe got more than the trace"
# A descriptor number that the tool was not given is no output, even where
# the tool has opened one of its own under that number.
status=0
"$recorder" --keys 0,0 --trace out.txt --wav /dev/fd/3 3>&- >/dev/null 2>message.txt || status=$?
expect_equal "status for a descriptor not given" "$status" 2
expect_equal "message for it" "$(cat message.txt)" "intro-record: cannot write /dev/fd/3: Bad file descriptor"
[ ! -e out.txt ] || fail "a trace left after a descriptor not given"
rm -f session.log lines.txt same.log piped.txt message.txt
echo "standard streams behave"
