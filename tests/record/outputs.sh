# What an output's name stands for is written, never destroyed: a device or
# FIFO is written into, a link's target is written, one file named twice is
# refused, and a long name works.
source "$(dirname "$0")/common.sh"

expect_kind() {  # path, the kind stat names
  expect_equal "kind of $1" "$(stat -c %F "$1")" "$2"
}

# A reference run: what each output holds.
mkdir reference
(cd reference && record --keys 0,0 --trace t.txt --wav w.wav --opl-log l.txt)

# Devices: a private null device in the folder, never the system's. Only root
# may make one, and a container may still forbid opening it.
if mknod sink1 c 1 3 2>/dev/null && (: >sink1) 2>/dev/null; then
  for n in 2 3 4 5; do mknod "sink$n" c 1 3; done
  ln -s sink5 sink.mkv
  record --keys 0,0 --wav sink1 --trace sink2 --opl-log sink3 --snapshot 5 sink4 --video sink.mkv
  for n in 1 2 3 4 5; do expect_kind "sink$n" "character special file"; done
  expect_equal "files after writing into devices" "$(echo $(ls -A))" \
    "reference sink.mkv sink1 sink2 sink3 sink4 sink5"
  # A device takes any number of outputs: throwing them all away is no repeat.
  record --keys 0,0 --wav sink1 --trace sink1 --opl-log sink1
  expect_kind sink1 "character special file"
  rm sink?  sink.mkv
else
  rm -f sink1
  echo "no device node can be made and opened here: that case is skipped"
fi

# A FIFO with a reader waiting on it gets the whole output, and stays a FIFO.
through_fifo() {  # option, file the reader keeps
  timeout 60 cat pipe >"$2" &
  local reader=$! status=0
  timeout 60 "$recorder" --keys 0,0 "$1" pipe >/dev/null || status=$?
  expect_equal "status writing $1 into a FIFO" "$status" "1"
  wait "$reader" || fail "the reader of $1 did not get to the end"
  expect_kind pipe "fifo"
}
mkfifo pipe
through_fifo --trace from-pipe.txt
cmp -s from-pipe.txt reference/t.txt || fail "the FIFO's reader got another trace"
# A WAV file cannot be finished on a stream: its header says "to the end".
through_fifo --wav from-pipe.wav
cmp -s <(tail -c +45 from-pipe.wav) <(tail -c +45 reference/w.wav) || fail "the FIFO's WAV has other samples"
# ffmpeg writes the video into the FIFO itself: the reader must not see the
# end before ffmpeg has begun.
mv pipe pipe.mkv
timeout 60 cat pipe.mkv >from-pipe.mkv &
reader=$! status=0
timeout 60 "$recorder" --keys 0,0 --video pipe.mkv >/dev/null || status=$?
expect_equal "status writing a video into a FIFO" "$status" "1"
wait "$reader" || fail "the video's reader did not get to the end"
[ "$(head -c 4 from-pipe.mkv | od -An -tx1 | tr -d ' ')" = 1a45dfa3 ] && [ "$(stat -c %s from-pipe.mkv)" -gt 10000 ] ||
  fail "the FIFO's reader got no Matroska video"
rm pipe.mkv from-pipe.txt from-pipe.wav from-pipe.mkv

# A disk that fills as ffmpeg writes the end of its file: ffmpeg still ends
# with 0, but the video is not whole, and the run must say so.
if [ -c /dev/full ]; then
  ln -s /dev/full full-at-the-end.mkv
  status=0
  message=$(timeout 60 "$recorder" --keys 0,0 --video full-at-the-end.mkv 2>&1 >/dev/null) || status=$?
  expect_equal "status when the end of the video cannot be written" "$status" 2
  [[ $message == *"No space left on device"* ]] || fail "an unfinished video: '$message'"
  rm full-at-the-end.mkv
fi

# A link is followed: its target is written, and the link stays.
mkdir targets
echo old >targets/trace.txt
ln -s targets/trace.txt link.txt
ln -s targets/new.log dangling.log
mkdir targets/frames
ln -s targets/frames frames-link
record --keys 0,0 --trace link.txt --opl-log dangling.log --png-dir frames-link
expect_kind link.txt "symbolic link"
expect_kind frames-link "symbolic link"
[ -s targets/frames/frame-000001.png ] || fail "the linked --png-dir folder did not get the frames"
cmp -s targets/trace.txt reference/t.txt || fail "the link's target does not hold the trace"
cmp -s targets/new.log reference/l.txt || fail "the dangling link's target was not made"
expect_equal "files in the link's folder" "$(echo $(ls -A targets))" "frames new.log trace.txt"
rm -r targets link.txt dangling.log frames-link

# One file named twice, also in two spellings, is refused before anything
# runs: an existing file keeps its bytes, and no new one appears.
mkdir sub
echo precious >kept.mkv
ln -s kept.mkv kept-link.mkv
while IFS='|' read -r arguments; do
  status=0
  # shellcheck disable=SC2086
  "$recorder" --keys 0,0 $arguments >/dev/null 2>stderr.txt || status=$?
  expect_equal "status of $arguments" "$status" "2"
  grep -q "are the same file" stderr.txt || fail "$arguments: message '$(cat stderr.txt)'"
  expect_equal "kept.mkv after $arguments" "$(cat kept.mkv)" "precious"
  expect_equal "files after $arguments" "$(echo $(ls -A))" "kept-link.mkv kept.mkv reference stderr.txt sub"
done <<'CASES'
--wav kept.mkv --trace kept.mkv
--video kept.mkv --wav ./kept.mkv
--snapshot 5 kept.mkv --snapshot 9 sub/../kept.mkv
--opl-log kept-link.mkv --trace kept.mkv
--trace new.txt --wav ./new.txt
--png-dir sub/new --snapshot 5 sub/./new
CASES
rm -r sub kept.mkv kept-link.mkv stderr.txt

# Names of 250 characters, as long as most file systems allow less a few:
# each output lands under its name and nothing else is left.
long=$(printf 'n%.0s' $(seq 245))
record --keys 0,0 --trace "t$long.txt" --wav "w$long.wav" --video "v$long.mkv" --snapshot 5 "s$long.png" \
  --png-dir "d$long.png"
expect_equal "long names" "$(ls -A | grep -c "$long")" "5"
[ "$(ls -A | wc -l)" -eq 6 ] || fail "more than the five outputs: $(ls -A)"
rm -r ./*"$long"*
