# Names with blanks, quotes, shell characters and a leading '-' are plain
# names: each output lands under exactly its name, and nothing else appears.
source "$(dirname "$0")/common.sh"

mkdir out
cd out
name=$'-v \'q"$(touch pwned);`touch pwned2` x&y|z'
record --keys 0,0 --video "$name.mp4" --png-dir "$name frames" --snapshot 5 "$name.png" \
  --trace "$name.txt"
expect_equal "entries" "$(ls -A | sort | tr '\n' '/')" "$name frames/$name.mp4/$name.png/$name.txt/"
expect_equal "video" "$(probe "./$name.mp4" v codec_name)" "h264"
# A name that looks like a protocol is a file too.
record --keys 0,0 --video "file:x.mkv"
[ -f "file:x.mkv" ] || fail "file:x.mkv was not made under its name"
[ ! -e x.mkv ] || fail "x.mkv made instead of file:x.mkv"
