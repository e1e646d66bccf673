#!/usr/bin/env bash
# What the tools do with the files that only root may write, and with
# another user's: root replaces a read-only file and keeps the owner of a
# file it replaces, as with the shell's ">"; another user (nobody) is refused
# a file it may not write, a file in a folder it may not write, and in a
# sticky folder like /tmp another's file or empty folder. Needs root, and is
# skipped otherwise. What nobody runs and reads is copied to a folder it can
# reach: the checkout may lie in a home only its owner may enter (root's is
# mode 700 on Debian).
# Usage: output_files_as_root.sh INTRO_RECORD HSC_RENDER WORK_DIR
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs root: root replacing a read-only file or another's, and another user (nobody) refused"
  exit 77
fi
recorder=$1 renderer=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
# Runs a tool, taking the show's own status 1 as success.
run() { local status=0; "$@" || status=$?; [ "$status" -le 1 ] || fail "$*: exit status $status"; }

"$recorder" --export-assets assets >/dev/null
song=$work/assets/music_module.hsc
mkdir reference
(cd reference && run "$recorder" --keys 0,0 --wav w.wav --opl-log o.log >/dev/null)

# Root replaces a read-only file, which keeps its mode, and a file of
# another user's, which keeps its owner and group.
echo old >m444
chmod 444 m444
echo old >m640
chmod 640 m640
chown nobody:nogroup m640
run "$recorder" --keys 0,0 --wav m444 --opl-log m640 >/dev/null
cmp -s m444 reference/w.wav || fail "root did not replace a read-only file"
cmp -s m640 reference/o.log || fail "root did not replace another user's file"
expect_equal "mode of the read-only file root replaced" "$(stat -c %a m444)" 444
expect_equal "mode, owner and group of another's file root replaced" "$(stat -c '%a %U:%G' m640)" "640 nobody:nogroup"
rm m444 m640

# nobody's copies of the tools and the song, in a folder it can reach.
reachable=$(mktemp -d)
trap 'rm -rf "$reachable"' EXIT
chmod 755 "$reachable"
cp "$recorder" "$renderer" "$song" "$here/../checks.sh" "$reachable/"
# Laid out as in the checkout, so that it finds the checks it sources.
mkdir "$reachable/tools"
cp "$here/refused_outputs.sh" "$reachable/tools/"
chmod -R a+rX "$reachable"
recorder=$reachable/$(basename "$recorder") renderer=$reachable/$(basename "$renderer")
song=$reachable/$(basename "$song")
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
as_nobody "$recorder" --version >/dev/null 2>&1 ||
  { echo "skipped: nobody cannot run the tools copied to $reachable (mounted noexec?)"; exit 77; }
cases=$reachable/cases
mkdir -m 777 "$cases"
as_nobody bash "$reachable/tools/refused_outputs.sh" "$recorder" "$renderer" "$song" "$cases/refused"
cd "$cases"

# A writable file in a folder the user may not write: replacing it needs a
# new file there, so it is refused before the run, naming the folder.
mkdir -m 755 closed
echo old >closed/open.log
chmod 666 closed/open.log
status=0
as_nobody "$renderer" --ticks 4 --opl-log closed/open.log "$song" 2>message.txt || status=$?
expect_equal "status for a writable file in a closed folder" "$status" 2
expect_equal "message for it" "$(cat message.txt)" \
  "$(basename "$renderer"): cannot write closed/open.log: cannot make its replacement in closed: Permission denied"
expect_equal "the file in the closed folder" "$(echo $(ls -A closed)) $(cat closed/open.log)" "open.log old"
rm -r closed
# An empty folder for --png-dir is refused before the run where the user
# may not write into it, or not replace it (another's, in a sticky folder).
mkdir -m 777 open && mkdir -m 755 open/theirs
mkdir -m 1777 sticky && mkdir -m 777 sticky/theirs
for folder in open/theirs sticky/theirs; do
  status=0
  as_nobody "$recorder" --keys 0,0 --png-dir $folder 2>message.txt >/dev/null || status=$?
  expect_equal "status for --png-dir $folder" "$status" 2
  case $folder in
    open/*) reason="Permission denied" ;;
    *) reason="Operation not permitted" ;;
  esac
  expect_equal "message for it" "$(cat message.txt)" "$(basename "$recorder"): --png-dir $folder: cannot write into it: $reason"
  expect_equal "owner of --png-dir $folder, and what is beside it" \
    "$(stat -c %U $folder) $(ls -A "$(dirname $folder)" | grep -c part)" "root 0"
done
rm -r open sticky
# In a folder like /tmp a file of another user cannot be replaced, writable or not.
mkdir -m 1777 shared
echo old >shared/theirs.txt
chmod 666 shared/theirs.txt
status=0
(cd shared && as_nobody "$renderer" --ticks 4 --opl-log theirs.txt "$song") 2>message.txt || status=$?
expect_equal "status for another's file in a sticky folder" "$status" 2
expect_equal "message for it" "$(cat message.txt)" "$(basename "$renderer"): cannot write theirs.txt: Operation not permitted"
expect_equal "files in the sticky folder" "$(echo $(ls -A shared))" theirs.txt
echo "root's and another user's files behave"
