# The lossless video, the PNG frames and the snapshots all show the same
# frames, bit for bit, at the same scale; the last frame is the closing's black.
source "$(dirname "$0")/common.sh"

record --keys 0,0 --trace trace.txt --video show.mkv --lossless --png-dir frames --scale 2x \
  --snapshot 40 at-40.png --snapshot 127 at-127.png
frames=$(frames_of_trace trace.txt)
expect_equal "png frames" "$(ls frames | wc -l)" "$frames"
expect_equal "last png" "$(ls frames | tail -1)" "$(printf 'frame-%06d.png' "$frames")"
expect_equal "codecs" "$(probe show.mkv v codec_name,pix_fmt | tr '\n' ' ')" "ffv1 bgr0 "

frame_hashes show.mkv >video.md5
frame_hashes frames/frame-%06d.png >png.md5
expect_equal "frames decoded" "$(wc -l <video.md5)" "$frames"
cmp -s video.md5 png.md5 || fail "the lossless video's frames differ from the PNGs"
# The static fades, so not every frame is alike.
[ "$(sort -u video.md5 | wc -l)" -gt 10 ] || fail "hardly any different frames"

cmp -s at-40.png frames/frame-000040.png || fail "snapshot 40 differs from frame 40"
cmp -s at-127.png frames/frame-000127.png || fail "snapshot 127 differs from frame 127"

# At the end every colour is black, whatever the frame buffer holds.
black=$(ffmpeg -v error -i "frames/$(ls frames | tail -1)" -pix_fmt rgb24 -f rawvideo - | tr -d '\0' | wc -c)
expect_equal "non-black bytes in the last frame" "$black" "0"

# A frame of the static at 1x and at 4:3: the same picture, 5x6 blocks.
record --keys 0,0 --snapshot 30 small.png
record --keys 0,0 --snapshot 30 big.png --scale 4:3
expect_equal "1x size" "$(probe small.png v width,height | tr '\n' ' ')" "320 200 "
expect_equal "4:3 size" "$(probe big.png v width,height | tr '\n' ' ')" "1600 1200 "
expect_equal "4:3 frame shrunk back" \
  "$(ffmpeg -v error -i big.png -vf scale=320:200:flags=neighbor -pix_fmt rgb24 -f rawvideo - | md5sum)" \
  "$(ffmpeg -v error -i small.png -pix_fmt rgb24 -f rawvideo - | md5sum)"
