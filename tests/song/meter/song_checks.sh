#!/bin/sh
# usage: song_checks.sh SCORE_COMPILER HSC_RENDER SCORE MODULE WORK
set -eu
compiler=$1 render=$2 score=$3 module=$4 work=$5
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work"
"$compiler" "$score" --cpp "$work/song.cpp" --hsc "$work/song.hsc" --report > "$work/report.txt"
ticks=$(awk '/^one pass:/ { print $5 }' "$work/report.txt")
"$render" --ticks $((2 * ticks)) --opl-log "$work/chip.log" "$module"
python3 "$here/pitch_report.py" --check "$work/chip.log" "$ticks" "$work/report.txt"
