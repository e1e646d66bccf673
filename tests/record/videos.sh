# Each container's default encoding: codecs, exact frame rate and length, one
# frame per retrace plus the one at the end, shown at 4:3, sound to the end.
source "$(dirname "$0")/common.sh"

record --keys 0,0 --trace trace.txt --video show.mp4 --wav sound.wav
frames=$(frames_of_trace trace.txt)
rate=$(od -An -tu4 -j24 -N4 sound.wav | tr -d ' ')  # the machine's, as its WAV header has it

expect_equal "mp4 codecs" "$(probe show.mp4 v codec_name,pix_fmt | tr '\n' ' ')" "h264 yuv420p "
expect_equal "mp4 sound" "$(probe show.mp4 a codec_name,sample_rate | tr '\n' ' ')" "aac $rate "
expect_equal "frame rate" "$(probe show.mp4 v r_frame_rate)" "125875/1796"
expect_equal "frames" "$(probe show.mp4 v nb_frames)" "$frames"
expect_equal "duration in 1/125875 s" "$(probe show.mp4 v duration_ts)" "$((frames * 1796))"
expect_equal "aspect" "$(probe show.mp4 v sample_aspect_ratio,display_aspect_ratio | tr '\n' ' ')" "5:6 4:3 "
# AAC ends on a whole frame of 1024 samples, so its length is only near.
audio=$(probe show.mp4 a duration)
video=$(probe show.mp4 v duration)
awk -v a="$audio" -v v="$video" 'BEGIN { exit !(a > v - 0.03 && a < v + 0.03) }' ||
  fail "sound lasts $audio s, frames $video s"

# Matroska keeps FLAC: the track is sample-exact, and it is the show's sound.
record --keys 0,0 --video show.mkv
expect_equal "mkv codecs" "$(probe show.mkv v codec_name),$(probe show.mkv a codec_name)" "h264,flac"
expect_equal "mkv frames" "$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames -of default=nw=1:nk=1 show.mkv)" "$frames"
samples=$(( (frames * 359200 * rate * 2 + 25175000) / (2 * 25175000) ))
ffmpeg -v error -i show.mkv -map 0:a -f s16le -c:a pcm_s16le track.raw
expect_equal "sound samples" "$(($(stat -c %s track.raw) / 2))" "$samples"
ffmpeg -v error -i sound.wav -f s16le -c:a pcm_s16le wav.raw
shorter=$(stat -c %s wav.raw track.raw | sort -n | head -1)
[ "$shorter" -gt 100000 ] || fail "only $shorter bytes of sound"
cmp -s -n "$shorter" wav.raw track.raw || fail "the video's sound is not the show's, sample for sample"

# WebM: VP9 and Opus, 640x600 with the pixel aspect of exactly 4:3.
record --keys 0,0 --video show.webm
expect_equal "webm codecs" "$(probe show.webm v codec_name),$(probe show.webm a codec_name)" "vp9,opus"
expect_equal "webm size and aspect" \
  "$(probe show.webm v width,height,display_aspect_ratio | tr '\n' ' ')" "640 600 4:3 "

# The 4:3 scale: 1600x1200 with square pixels.
record --keys 0,0 --video big.mp4 --scale 4:3
expect_equal "4:3 size" "$(probe big.mp4 v width,height,sample_aspect_ratio | tr '\n' ' ')" "1600 1200 1:1 "

expect_equal "files left" "$(ls | sort | tr '\n' ' ')" "big.mp4 show.mkv show.mp4 show.webm sound.wav trace.txt track.raw wav.raw "
