# Every way a recording can fail: one line on standard error naming the
# problem, exit status 2 (or the signal), and nothing left in the folder.
source "$(dirname "$0")/common.sh"

expect_failure() {  # message pattern, then the recorder's arguments
  local pattern=$1 status=0
  shift
  "${runner[@]}" "$recorder" "$@" >/dev/null 2>stderr.txt || status=$?
  local message
  message=$(cat stderr.txt)
  rm stderr.txt
  [ "$status" -eq 2 ] || fail "intro-record $*: exit status $status, expected 2"
  [[ "$message" =~ $pattern ]] || fail "intro-record $*: message '$message', expected /$pattern/"
  expect_equal "files left by $*" "$(echo $(ls -A))" "${keep[*]}"
}

keep=()
runner=()
outputs=(--video v.mp4 --png-dir frames --snapshot 5 s.png --trace t.txt --wav w.wav)
while IFS='|' read -r pattern arguments; do
  # shellcheck disable=SC2086
  expect_failure "$pattern" $arguments
done <<'CASES'
^intro-record: --scale wants AxB.*9x9|--scale 9x9 --video v.mp4
^intro-record: --video: the extension must be .mp4, .mkv or .webm|--video v.avi
^intro-record: --lossless is written as Matroska|--video v.mp4 --lossless
^intro-record: --lossless is a kind of video|--lossless
^intro-record: --scale: WebM keeps 4:3 exactly|--video v.webm --scale 2x2
^intro-record: --snapshot wants a retrace number >= 1, got: 0|--snapshot 0 s.png
^intro-record: missing value after: --snapshot|--snapshot 5
^intro-record: --snapshot 500 s.png: the show ended after 127 retraces|--keys 0,0 --video v.mp4 --png-dir frames --snapshot 500 s.png
^intro-record: the show still runs 50 retraces.*--limit|--keys 0 --limit 50 --video v.mp4 --png-dir frames --snapshot 5 s.png --trace t.txt --wav w.wav
^intro-record: cannot write nowhere/v.mp4: No such file or directory|--keys 0,0 --video nowhere/v.mp4
CASES

# A folder in use, or in the way of a file, is left as it was.
mkdir used used.mp4
touch used/mine
keep=(used used.mp4)
expect_failure "^intro-record: --png-dir used: exists and is not an empty directory" --keys 0,0 --png-dir used
expect_failure "^intro-record: --video: a folder is in the way: used.mp4" --keys 0,0 --video used.mp4
expect_failure "^intro-record: cannot write used.mp4: Is a directory$" --keys 0,0 --wav used.mp4
expect_equal "used folder" "$(ls used)" "mine"
rm -r used used.mp4
keep=()

# ffmpeg missing, or failing part way.
mkdir bin
keep=(bin)
runner=(env PATH="$work/bin")
expect_failure "^intro-record: ffmpeg not found: install Debian's ffmpeg package$" --keys 0,0 "${outputs[@]}"
printf '#!/bin/sh\nhead -c 100000 <&3 >/dev/null\nexit 3\n' >bin/ffmpeg
chmod +x bin/ffmpeg
runner=(env PATH="$work/bin:$PATH")
expect_failure "^intro-record: v.mp4: ffmpeg failed with exit status 3$" --keys 0,0 "${outputs[@]}"
rm -r bin
keep=()
runner=()

# A stop signal half way: the recorder ends by it, with nothing kept.
"$recorder" --keys 100000 "${outputs[@]}" >/dev/null 2>stderr.txt &
recording=$!
wait_until "the recorder to begin its outputs" holds . -v -x stderr.txt
kill -TERM "$recording"
status=0
wait "$recording" || status=$?
expect_equal "status after SIGTERM" "$status" "$((128 + 15))"
expect_equal "message" "$(cat stderr.txt)" "intro-record: stopped by a signal; no output was kept"
rm stderr.txt
expect_equal "files left after SIGTERM" "$(ls -A)" ""
sleep 1
expect_equal "files made after SIGTERM" "$(ls -A)" ""
