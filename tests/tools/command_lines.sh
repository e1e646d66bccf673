#!/usr/bin/env bash
# Both tools' command lines as a script would use them: options in the GNU way,
# "-" for the standard streams, the exit statuses their manuals list, and
# --help and the manual page made from one source.
# One script, past 150 lines: each rule is a few lines on the same exported
# song, and both tools' rules are read together.
# Usage: command_lines.sh INTRO_RECORD HSC_RENDER MAN_DIR WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 man_dir=$3 work=$4
source "$(dirname "$0")/../waiting.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
status_of() { local status=0; "$@" >/dev/null 2>&1 || status=$?; echo "$status"; }

"$recorder" --export-assets assets >/dev/null || fail "--export-assets into a new folder"
song=assets/music_module.hsc
[ -s "$song" ] || fail "--export-assets left no song"

# The statuses: 0 done, 1 the show's own, 2 every error, for either tool
# (named by its variable's name, as its path may hold spaces).
while IFS='|' read -r expected tool arguments; do
  read -r -a words <<<"$arguments"
  expect_equal "status of $tool ${words[*]}" "$(status_of "${!tool}" "${words[@]}")" "$expected"
done <<CASES
0|recorder|--help
0|recorder|--version
0|renderer|--version
1|recorder|--keys=0,0
1|recorder|--keys 0,0 --
2|recorder|--keys
2|recorder|--no-such-option
2|recorder|stray-argument
2|recorder|--keys 0,0 --trace - --wav -
0|renderer|--ticks=4 --wav=w.wav $song
0|renderer|--ticks 4 --opl-log o.log -- $song
2|renderer|$song
2|renderer|--ticks 4 --wav w.wav
2|renderer|--ticks 4 --wav w.wav $song $song
2|renderer|--ticks 4 --wav - --opl-log - $song
2|renderer|--ticks 4 --wav w.wav absent.hsc
2|renderer|--ticks 4 --wav nowhere/w.wav $song
CASES

# A run with no output asks for nothing, and says so.
message=$("$renderer" "$song" 2>&1 >/dev/null) || true
[[ $message == "hsc-render: nothing to write"* ]] || fail "no output: '$message'"
# A device that takes nothing: the reason is given, for the WAV's header too.
if [ -c /dev/full ]; then
  while read -r tool arguments; do
    read -r -a words <<<"$arguments"
    message=$("${!tool}" "${words[@]}" 2>&1 >/dev/null) && fail "$tool $arguments: written into a full device"
    [[ $message == *"cannot write /dev/full: No space left on device"* ]] || fail "$tool $arguments: '$message'"
  done <<FULL
renderer --ticks 4 --wav /dev/full $song
recorder --keys 0,0 --wav /dev/full
FULL
fi

# A control character in a name or a value is shown quoted in every message,
# before the run as in it, so that a planted name cannot move the terminal's
# cursor or colour what follows: one line, with \012 and \033 for them.
name=$'x\ny\033[31m'
expect_quoted() {  # command...
  local message
  message=$("$@" 2>&1 >/dev/null) && fail "$*: no error"
  [ "$(wc -l <<<"$message")" = 1 ] && [[ $message == *'x\012y\033[31m'* ]] ||
    fail "${*: -2}: the message is not quoted: '$message'"
}
expect_quoted "$recorder" "--$name"
expect_quoted "$recorder" --keys "$name"
expect_quoted "$recorder" --keys 0,0 --trace "$name" --wav "./$name"
expect_quoted "$recorder" --keys 4000000 --wav "$name"
expect_quoted "$recorder" --keys 0,0 --trace "nowhere/$name"
expect_quoted "$renderer" --wav w.wav "$name"
expect_quoted "$renderer" --ticks "$name" --wav w.wav "$song"

# An option that takes no value, given one, is named as given.
for tool in "$recorder" "$renderer"; do
  for given in --help=x --version=1 --lossless=yes; do
    [ "$given" = --lossless=yes ] && [ "$tool" = "$renderer" ] && continue
    message=$("$tool" "$given" 2>&1 >/dev/null) && fail "$given was taken"
    [[ $message == *"takes no value: $given "* ]] || fail "$given: '$message'"
  done
done
expect_equal "version" "$("$renderer" --version)" "$("$recorder" --version | sed 's/^intro-record/hsc-render/')"

# "-" is standard output, and standard input for the module; a pipe cannot
# seek, so a piped WAV keeps its samples whole and only its sizes unknown.
"$renderer" --ticks 40 --opl-log file.log "$song"
"$renderer" --ticks 40 --opl-log - - <"$song" >piped.log
cmp file.log piped.log || fail "--opl-log - with the module on standard input differs from the file"
"$renderer" --ticks 40 --wav file.wav "$song"
"$renderer" --ticks 40 --wav - "$song" >redirected.wav
cmp file.wav redirected.wav || fail "--wav - into a file differs from --wav FILE"
"$renderer" --ticks 40 --wav - "$song" | cat >piped.wav
cmp <(tail -c +45 file.wav) <(tail -c +45 piped.wav) || fail "a piped WAV's samples differ"

# The recorder's trace on standard output; the show's lines go to standard error then.
"$recorder" --keys 0,0 --trace file.txt >closing.txt || [ $? -eq 1 ]
"$recorder" --keys 0,0 --trace - >piped.txt 2>moved.txt || [ $? -eq 1 ]
cmp file.txt piped.txt || fail "--trace - differs from --trace FILE"
cmp closing.txt moved.txt || fail "with an output on standard output, the closing lines belong on standard error"
# /dev/stdout onto a pipe is written into that descriptor, as "-" is.
"$renderer" --ticks 40 --opl-log /dev/stdout "$song" | cat >dev-stdout.log
cmp file.log dev-stdout.log || fail "--opl-log /dev/stdout into a pipe differs from the file"
# Standard output is a file too: naming it again is naming one file twice.
echo kept >taken.txt
status=0; "$recorder" --keys 0,0 --trace - --wav taken.txt >>taken.txt 2>/dev/null || status=$?
expect_equal "status of --trace - --wav FILE with FILE as standard output" "$status" 2
expect_equal "FILE after --trace - --wav FILE" "$(cat taken.txt)" kept

# A stop signal sent twice at once (Ctrl+C pressed twice, a supervisor
# repeating itself) still ends the run by it with nothing left behind.
mkdir stopped
for tool in renderer recorder renderer recorder renderer; do
  if [ $tool = renderer ]; then
    (cd stopped && exec "$renderer" --seconds 36000 --wav long.wav --opl-log long.log "../$song") 2>/dev/null &
  else
    (cd stopped && exec "$recorder" --keys 100000 --wav long.wav --trace long.txt) >/dev/null 2>&1 &
  fi
  running=$!
  wait_until "$tool to begin its outputs" holds stopped
  kill -TERM $running; kill -TERM $running
  status=0; wait $running || status=$?
  expect_equal "$tool: status after two SIGTERMs" "$status" "$((128 + 15))"
  expect_equal "$tool: files left after two SIGTERMs" "$(ls -A stopped)" ""
done

# Standard output's reader going away (| head) leaves no other output begun.
mkdir headed
(cd headed && exec "$renderer" --seconds 600 --wav - --opl-log long.log "../$song") 2>/dev/null |
  head -c 100 >/dev/null || true
expect_equal "files left after the reader of standard output went away" "$(ls -A headed)" ""

# --help is the manual page's text: every option of one is in the other.
for tool in "$recorder" "$renderer"; do
  name=$(basename "$tool")
  page=$(MANWIDTH=200 man -l "$man_dir/$name.1" 2>/dev/null)
  help=$("$tool" --help)
  for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "$name: $option is in --help but not in the manual page"
  done
  [ "$(awk 'length > 79' <<<"$help")" = "" ] || fail "$name --help has lines wider than 79 columns"
  # The sample rate they name is the one in the header of the WAV the tool writes.
  case $name in
    intro-record) "$tool" --keys 0,0 --wav "$name.wav" >/dev/null || [ $? -eq 1 ] ;;
    *) "$tool" --ticks 1 --wav "$name.wav" "$song" ;;
  esac
  written=$(od -An -tu4 -j24 -N4 "$name.wav" | tr -d ' ')
  stated=$(grep -oE -- '--wav FILE .* at [0-9]+ Hz' <<<"$help" | grep -oE '[0-9]+ Hz')
  expect_equal "$name: the rate --help states" "$stated" "$written Hz"
  grep -qF -- "WAV file at $written Hz" <<<"$page" || fail "$name: the manual page does not state $written Hz"
done
# The retrace --help gives for the default key is where that key comes: a
# key there makes the default show, frame for frame.
stated=$("$recorder" --help | tr '\n' ' ' | grep -oE 'at +retrace +[0-9]+' | grep -oE '[0-9]+')
"$recorder" --trace default.txt >/dev/null || [ $? -eq 1 ]
"$recorder" --keys "$stated" --trace stated.txt >/dev/null || [ $? -eq 1 ]
cmp -s default.txt stated.txt || fail "--help puts the default key at retrace '$stated'; the default show differs"
echo "command lines behave"
