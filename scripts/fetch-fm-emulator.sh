#!/usr/bin/env bash
# Fetches Debian's source package of the FM emulator library that the desktop
# links (libadplug) into a folder of the build tree, with apt's checksum checks
# (scripts/fetch-source-package.sh), and copies the emulator's own files out
# of it (nothing else of that package is used) into OUT/adplug/, with the
# package's licence as OUT/COPYING. Where a download fails, its last line
# names it and starts with "fetch-fm-emulator: could not download".
#   fetch-fm-emulator.sh DEST OUT
set -euo pipefail
dest="$1"
out="$2"
emulator_files=(nukedopl.c nukedopl.h nemuopl.cpp nemuopl.h opl.h)

unpacked="$(bash "$(dirname "$0")/fetch-source-package.sh" libadplug-dev "$dest" "the FM emulator" fetch-fm-emulator)"
for f in "${emulator_files[@]}" ../COPYING; do
  if [ ! -f "$unpacked/src/$f" ]; then
    echo "fetch-fm-emulator: the source package in $unpacked has no src/$f" >&2
    exit 1
  fi
done
mkdir -p "$out/adplug"
for f in "${emulator_files[@]}"; do cp "$unpacked/src/$f" "$out/adplug/$f"; done
cp "$unpacked/COPYING" "$out/COPYING"
