# A video into a descriptor the recorder was given, by any of its names or
# as "-", is Matroska, which ffmpeg writes as a stream; MP4, which it cannot,
# is refused before the run; and what the encoder says reaches the terminal
# with its control characters quoted.
source "$(dirname "$0")/common.sh"

record --keys 0,0 --trace trace.txt
for name in /dev/stdout -; do
  "$recorder" --keys 0,0 --video "$name" >stdout.mkv 2>/dev/null || [ $? = 1 ]
  expect_equal "codecs of --video $name" "$(probe stdout.mkv v codec_name) $(probe stdout.mkv a codec_name)" \
    "h264 flac"
  expect_equal "frames of --video $name" "$(frame_hashes stdout.mkv | wc -l)" "$(frames_of_trace trace.txt)"
done
{ "$recorder" --keys 0,0 --lossless --video /dev/fd/3 3>&1 >/dev/null || [ $? = 1 ]; } | cat >piped.mkv
expect_equal "codec of --lossless --video /dev/fd/3 into a pipe" "$(probe piped.mkv v codec_name)" ffv1
rm stdout.mkv piped.mkv

# MP4 keeps its index at the start, which needs a file to go back in.
mkfifo fifo.mp4
ln -s /dev/stdout stdout.mp4
for name in fifo.mp4 stdout.mp4; do
  status=0
  timeout 20 "$recorder" --keys 0,0 --video "$name" >out.bin 2>message.txt || status=$?
  expect_equal "status of --video $name" "$status" 2
  expect_equal "message of --video $name" "$(cat message.txt)" \
    "intro-record: $name: MP4 cannot be written as a stream (into a pipe, a FIFO or a descriptor given): use .mkv or .webm"
  expect_equal "bytes written with --video $name" "$(stat -c %s out.bin)" 0
done
rm fifo.mp4 stdout.mp4 out.bin message.txt

# Stand-ins for ffmpeg that say things with terminal escapes in them: one
# that fails, one that takes all of its input, writes its file and warns.
mkdir bin
printf '#!/bin/sh\nprintf "bad \\033[31mred\\033[0m\\n" >&2\nexit 1\n' >bin/ffmpeg
chmod +x bin/ffmpeg
status=0
PATH="$work/bin:$PATH" "$recorder" --keys 0,0 --video v.mkv >/dev/null 2>message.txt || status=$?
expect_equal "status when the encoder fails" "$status" 2
expect_equal "its words" "$(cat message.txt)" \
  'intro-record: v.mkv: ffmpeg failed with exit status 1: bad \033[31mred\033[0m'
cat >bin/ffmpeg <<'STANDIN'
#!/usr/bin/env python3
import os, selectors, sys
inputs = selectors.DefaultSelector()
for descriptor in (3, 4):
    inputs.register(descriptor, selectors.EVENT_READ)
while inputs.get_map():
    for key, _ in inputs.select():
        if not os.read(key.fd, 65536):
            inputs.unregister(key.fd)
with open(sys.argv[-1].removeprefix("file:"), "wb") as output:
    output.write(b"video")
sys.stderr.write("first \033]0;title\007 warning\nsecond\033[2J\n")
STANDIN
status=0
PATH="$work/bin:$PATH" "$recorder" --keys 0,0 --video v.mkv >/dev/null 2>message.txt || status=$?
expect_equal "status when the encoder warns" "$status" 1
expect_equal "its warnings" "$(cat message.txt)" \
  'intro-record: ffmpeg: first \033]0;title\007 warning
intro-record: ffmpeg: second\033[2J'
expect_equal "the stand-in's file" "$(cat v.mkv)" video
