# Shared by the recorder's scripts: $1 the recorder, $2 a folder made afresh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../waiting.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
recorder=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# One entry of ffprobe's output for the first stream of a kind: probe FILE v|a ENTRY
probe() {
  ffprobe -v error -select_streams "$2:0" -show_entries "stream=$3" -of default=nw=1:nk=1 "$1"
}

# The frames of a video or a PNG sequence as one MD5 per frame, in RGB.
frame_hashes() {
  ffmpeg -v error -i "$1" -map 0:v -pix_fmt rgb24 -f framemd5 - | grep -v '^#' | awk -F', *' '{print $6}'
}

# Frames in a video that has a given length: the trace's lines and the one at the end.
frames_of_trace() {
  echo $(($(wc -l <"$1") + 1))
}

# The recorder with these arguments; the show itself always ends with status 1.
record() {
  local status=0
  "$recorder" "$@" >/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "intro-record $*: exit status $status"
}
