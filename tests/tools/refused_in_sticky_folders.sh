#!/usr/bin/env bash
# Where the shell's ">" would be refused in a sticky folder (a link or FIFO
# another user planted there, another's file), the tools are refused too, and
# where the system protects such folders they refuse by their own rule as
# well. Other users' files need root: skipped otherwise.
# Usage: refused_in_sticky_folders.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root: other users' links, FIFOs and files in sticky folders"
  exit 77
fi
recorder=$1 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
mkdir reference
(cd reference && { "$recorder" --keys 0,0 --trace t.txt >/dev/null || [ $? = 1 ]; })

# Planted in a sticky world-writable folder by another user (nobody): links
# to root's files and a FIFO; a link root planted itself; nobody's link in
# a folder that is not sticky; and nobody's writable file. The kernel, where
# the system protects such folders (fs.protected_*), refuses root's shell
# there; the tools do as the shell does.
plant() {  # folder
  mkdir "$1" && mkdir -m 1777 "$1/sticky"
  mkdir -m 0777 "$1/open"
  mkdir "$1/victim"
  echo precious >"$1/victim/file.txt"
  ln -s ../victim/file.txt "$1/sticky/theirs-link.txt"
  ln -s ../victim/new.txt "$1/sticky/dangling.txt"
  ln -s ../victim/file.txt "$1/sticky/own-link.txt"
  ln -s ../victim/file.txt "$1/open/theirs-link.txt"
  echo theirs >"$1/sticky/theirs.txt"
  chmod 666 "$1/sticky/theirs.txt"
  mkfifo -m 666 "$1/sticky/fifo"
  chown -h nobody:nogroup "$1/sticky/theirs-link.txt" "$1/sticky/dangling.txt" "$1/open/theirs-link.txt" \
    "$1/sticky/theirs.txt" "$1/sticky/fifo"
}
names="sticky/theirs-link.txt sticky/dangling.txt sticky/own-link.txt open/theirs-link.txt sticky/theirs.txt sticky/fifo"
# What root's shell may do with each name here, "written" or its error.
plant shell
for name in $names; do
  [ "$name" != sticky/fifo ] || { timeout 20 cat shell/sticky/fifo >/dev/null & }
  if message=$( (echo shell >"shell/$name") 2>&1); then echo "$name written"; else echo "$name ${message##*: }"; fi
  # A reader still waiting: a writer that is not refused lets it go.
  [ "$name" != sticky/fifo ] || { exec 5<>shell/sticky/fifo; exec 5>&-; wait; }
done >shell-verdicts.txt
# The same with the recorder. Its refusals leave the victim as it was.
verdicts() {  # folder
  for name in $names; do
    [ "$name" != sticky/fifo ] || { timeout 20 cat "$1/sticky/fifo" >/dev/null & }
    local status=0
    "$recorder" --keys 0,0 --trace "$1/$name" >/dev/null 2>message.txt || status=$?
    [ "$name" != sticky/fifo ] || { exec 5<>"$1/sticky/fifo"; exec 5>&-; wait; }
    if [ "$status" = 1 ]; then echo "$name written"; else echo "$name $(sed 's/.*: //' message.txt)"; fi
  done
  rm message.txt
}
plant tool
verdicts tool >tool-verdicts.txt
cmp -s shell-verdicts.txt tool-verdicts.txt ||
  fail "the recorder does not do as the shell does in sticky folders: $(diff shell-verdicts.txt tool-verdicts.txt)"
echo "in sticky folders here (fs.protected_symlinks=$(cat /proc/sys/fs/protected_symlinks)," \
  "protected_fifos=$(cat /proc/sys/fs/protected_fifos), protected_regular=$(cat /proc/sys/fs/protected_regular)):" \
  "$(tr '\n' ';' <tool-verdicts.txt)"
rm -rf shell tool shell-verdicts.txt tool-verdicts.txt
# Where the system protects them, links and files are refused by the tools'
# own rule as well as the kernel's: in a mount namespace where the settings
# read 1, root is refused nobody's links and file, and follows the others.
echo 1 >protected
plant rule
if unshare -m bash -c 'mount --bind protected /proc/sys/fs/protected_symlinks &&
    mount --bind protected /proc/sys/fs/protected_regular' 2>/dev/null; then
  names="sticky/theirs-link.txt sticky/dangling.txt sticky/own-link.txt open/theirs-link.txt sticky/theirs.txt"
  # shellcheck disable=SC2016
  unshare -m bash -c 'mount --bind protected /proc/sys/fs/protected_symlinks &&
    mount --bind protected /proc/sys/fs/protected_regular && for name in $2; do
      status=0; "$1" --keys 0,0 --trace "rule/$name" >/dev/null 2>message.txt || status=$?
      if [ "$status" = 1 ]; then echo "$name written"; else echo "$name $(sed "s/.*: //" message.txt)"; fi
    done' _ "$recorder" "$names" >rule-verdicts.txt
  expect_equal "what the tools' rule allows" "$(tr '\n' ';' <rule-verdicts.txt)" \
    "sticky/theirs-link.txt Permission denied;sticky/dangling.txt Permission denied;sticky/own-link.txt written;open/theirs-link.txt written;sticky/theirs.txt Permission denied;"
  [ ! -e rule/victim/new.txt ] || fail "the dangling link's target was made"
  [ "$(cat rule/sticky/theirs.txt)" = theirs ] || fail "nobody's file was replaced after all"
  cmp -s rule/victim/file.txt reference/t.txt || fail "a followed link's target does not hold the trace"
else
  echo "skipped: no mount namespace here, to see the tools' own rule for sticky folders"
fi
rm -rf rule protected rule-verdicts.txt message.txt
echo "sticky folders behave"
