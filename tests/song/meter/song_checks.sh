#!/bin/sh
# usage: song_checks.sh SCORE_COMPILER HSC_RENDER SONG_METER SCORE MODULE WORK
set -eu
compiler=$1 render=$2 meter=$3 score=$4 module=$5 work=$6
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work"
"$compiler" "$score" --cpp "$work/song.cpp" --hsc "$work/song.hsc" --report > "$work/report.txt"
ticks=$(awk '/^one pass:/ { print $5 }' "$work/report.txt")
"$render" --ticks $((2 * ticks)) --opl-log "$work/chip.log" "$module"
python3 "$here/pitch_report.py" --check "$work/chip.log" "$ticks" "$work/report.txt"
python3 "$here/hook_check.py" "$meter" "$work/chip.log" "$work/report.txt"
