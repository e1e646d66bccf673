#!/usr/bin/env bash
# The module file plays in an independent HSC player without complaint: it
# is taken as HSC, one pass lasts about 217 s, and no 10-second stretch of it
# is silent or clips.
set -euo pipefail
module=$1
work=$2
rm -rf "$work" && mkdir -p "$work"

if ! adplay -O disk -d "$work/song.wav" --mono -f 22050 -o "$module" >"$work/out.txt" 2>"$work/err.txt"; then
  echo "adplay failed:"; cat "$work/err.txt"; exit 1
fi
if ! grep -q 'HSC' "$work/err.txt" || grep -qiE 'error|unknown|fail|cannot|invalid' "$work/err.txt" "$work/out.txt"; then
  echo "adplay complained or did not take the file as HSC:"; cat "$work/err.txt" "$work/out.txt"; exit 1
fi

stat_of() { sox "$work/song.wav" -n "$@" stat 2>&1; }
length=$(stat_of | awk '/^Length/ {print $3}')
awk -v l="$length" 'BEGIN { exit !(l > 215 && l < 220) }' || { echo "one pass lasts $length s, not about 217 s"; exit 1; }
for start in $(seq 0 10 200); do
  read -r rms peak < <(stat_of trim "$start" 10 | awk '/^RMS +amplitude/ {r=$3} /^Maximum amplitude/ {m=$3} END {print r, m}')
  awk -v r="$rms" -v m="$peak" 'BEGIN { exit !(r > 0.01 && m < 0.99) }' ||
    { echo "at $start s: RMS $rms, peak $peak (silent or clipping)"; exit 1; }
done
echo "adplay plays the song: $length s"
