#!/usr/bin/env bash
# What would refuse an output at the end of a run refuses it before the run:
# a folder the user may not look into, file flags (append-only, immutable),
# mount points. The cases that need flags or mounts run only as root, and say
# so when skipped. (Sticky folders are refused_in_sticky_folders.sh's.)
# Usage: refused_before_run.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
recorder=$1 renderer=$2 work=$3
# Flags a killed run left would keep the folder from being removed.
if [ -d "$work" ] && [ "$(id -u)" = 0 ]; then chattr -R -a -i "$work" 2>/dev/null || true; fi
rm -rf "$work" && mkdir -p "$work" && cd "$work"
skipped() { echo "skipped (needs root): $*"; }
is_root() { [ "$(id -u)" = 0 ]; }

"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc
mkdir reference
(cd reference && { "$recorder" --keys 0,0 --trace t.txt >/dev/null || [ $? = 1 ]; })

# Runs "TOOL ARGUMENTS..." and expects it refused before the run: status 2,
# this one line, and nothing on standard output (the show's closing lines
# would be there had it run).
expect_refused() {  # message, command...
  local expected=$1 status=0
  shift
  "$@" >stdout.txt 2>message.txt || status=$?
  expect_equal "status of ${*: -3}" "$status" 2
  expect_equal "message of ${*: -3}" "$(cat message.txt)" "$expected"
  expect_equal "standard output of ${*: -3}" "$(cat stdout.txt)" ""
  rm stdout.txt message.txt
}

# A --png-dir the user may not look into is said to be that. Root may look
# into any, so a copy of the recorder runs as nobody there.
mode_000_case() {  # runner...
  mkdir -m 000 closed
  expect_refused "intro-record: --png-dir closed: cannot look inside it: Permission denied" \
    "$@" --keys 0,0 --png-dir closed
  rmdir closed
}
if ! is_root; then
  mode_000_case "$recorder"
else
  elsewhere=$(mktemp -d)
  trap 'rm -rf "$elsewhere"' EXIT
  chmod 755 "$elsewhere"
  cp "$recorder" "$elsewhere/intro-record"
  (cd "$elsewhere" && mode_000_case setpriv --reuid=nobody --regid=nogroup --clear-groups ./intro-record)
  rm -rf "$elsewhere"
  trap - EXIT
fi

# A folder named by its own "." cannot be renamed over: an empty one given
# so is refused before the run, not after it.
mkdir empty
expect_refused "intro-record: --png-dir empty/.: cannot write into it: Device or resource busy (. and .. cannot be replaced)" \
  "$recorder" --keys 0,0 --png-dir empty/.
expect_equal "what is in the folder named by ." "$(ls -A empty)" ""
rmdir empty

if ! is_root; then
  skipped "append-only and immutable files and folders, mount points"
  echo "refusals before the run behave"
  exit 0
fi

# Append-only and immutable files and folders: a rename into them fails, so
# the run is refused before it starts, and leaves nothing in them.
mkdir flagged
echo old >flagged/app.txt
echo old >flagged/imm.txt
mkdir flagged/app-folder
echo old >flagged/app-folder/old.txt
if chattr +a flagged/app.txt flagged/app-folder 2>/dev/null && chattr +i flagged/imm.txt; then
  trap 'chattr -R -a -i "$work/flagged"' EXIT
  cd flagged
  while IFS='|' read -r tool arguments expected; do
    read -r -a words <<<"$arguments"
    expect_refused "$expected" "${!tool}" "${words[@]}"
  done <<CASES
recorder|--keys 0,0 --trace app.txt|intro-record: cannot write app.txt: Operation not permitted
recorder|--keys 0,0 --trace imm.txt|intro-record: cannot write imm.txt: Operation not permitted
renderer|--ticks 4 --wav app.txt ../assets/music_module.hsc|hsc-render: cannot write app.txt: Operation not permitted
recorder|--keys 0,0 --trace app-folder/new.txt|intro-record: cannot write app-folder/new.txt: Operation not permitted (its folder is append-only)
recorder|--keys 0,0 --trace app-folder/old.txt|intro-record: cannot write app-folder/old.txt: Operation not permitted (its folder is append-only)
recorder|--keys 0,0 --png-dir app-folder/frames|intro-record: --png-dir app-folder/frames: cannot make it: Operation not permitted (its folder is append-only)
CASES
  cd ..
  expect_equal "files after the flagged cases" "$(cd flagged && echo $(find . | sort))" \
    ". ./app-folder ./app-folder/old.txt ./app.txt ./imm.txt"
  expect_equal "the flagged files" "$(cat flagged/app.txt flagged/imm.txt flagged/app-folder/old.txt)" \
    "$(printf 'old\nold\nold')"
  chattr -R -a -i flagged
  trap - EXIT
else
  echo "skipped: chattr cannot set flags on this file system"
fi
rm -rf flagged

# Mount points cannot be renamed over: an empty mounted folder for --png-dir
# and a file mounted over another, each in a mount namespace of its own.
mkdir mount-point
echo old >bound.txt
echo new >binding.txt
if unshare -m bash -c 'mount -t tmpfs tmpfs mount-point' 2>/dev/null; then
  # shellcheck disable=SC2016
  unshare -m bash -c '
    set -e
    mount -t tmpfs tmpfs mount-point && mount --bind binding.txt bound.txt
    status=0; "$1" --keys 0,0 --png-dir mount-point >/dev/null 2>message.txt || status=$?
    echo "$status $(cat message.txt)"
    status=0; "$1" --keys 0,0 --trace bound.txt >/dev/null 2>message.txt || status=$?
    echo "$status $(cat message.txt)"' _ "$recorder" >mounted.txt
  expect_equal "refusals at mount points" "$(cat mounted.txt)" \
    "2 intro-record: --png-dir mount-point: cannot write into it: Device or resource busy (a mount point)
2 intro-record: cannot write bound.txt: Device or resource busy (a mount point)"
  rm mounted.txt message.txt
else
  echo "skipped: no file system can be mounted here"
fi
rm -r mount-point bound.txt binding.txt
echo "refusals before the run behave"
