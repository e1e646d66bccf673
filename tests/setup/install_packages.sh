#!/usr/bin/env bash
# scripts/install-packages.sh as a newcomer meets it: as a user without sudo
# or whom sudo refuses, it names the command for root in one line and exits 2;
# each list holds what its commands need; as root with no reachable archive,
# it says which download failed and what to check, and shows apt's last lines.
source "$(dirname "$0")/common.sh"
# The user (nobody, under root) runs a copy: the checkout may lie in a home
# only its owner may enter.
mkdir "$work/scripts"
cp "$source_dir/scripts/install-packages.sh" "$source_dir/scripts/steps.sh" "$work/scripts/"
chmod -R a+rX "$work/scripts"
script=$work/scripts/install-packages.sh

# Every package looks missing; sudo is whatever the case puts in bin/.
stub() {  # folder, sudo's body or "" for no sudo
  path_without_packages "$1"
  if [ -n "$2" ]; then printf '#!/bin/sh\n%s\n' "$2" >"$1/sudo" && chmod +x "$1/sudo"; fi
}

while IFS='|' read -r case sudo_body; do
  bin=$work/$case/bin
  stub "$bin" "$sudo_body"
  status=0
  output=$(cd "$work" && PATH=$bin as_user env INTRO_LOG_DIR="$work/$case/logs" bash "$script" show 2>&1 </dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "$case: exit status $status, expected 2; output: $output"
  [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "$case: more than one line: $output"
  [[ $output == *"as root run: apt-get update && apt-get install -y build-essential "* ]] ||
    fail "$case: no command for root in: $output"
  [ ! -e "$work/$case/logs" ] || fail "$case: a log was written though nothing ran"
done <<'CASES'
no-sudo|
sudo-refuses|echo "Sorry, user $(id -un) may not run sudo on this host." >&2; exit 1
CASES

# Each list brings the programs of what it is for, named by the package that
# owns them here: the show's, what the show's and the tools' pages run (man, ffmpeg);
# the Debian package's, the tools cpack runs to make it (dpkg-shlibdeps, and
# file, which it runs on every installed file); the web page's, what builds
# and serves it, but neither the show's recorder and manual reader nor the
# browsers and servers only its tests use.
bin=$work/package-list/bin
stub "$bin" ""
declare -A lines
for list in show package web all; do
  lines[$list]=$(cd "$work" && PATH=$bin as_user bash "$script" $list 2>&1 </dev/null) || true
done
unchecked=()
while read -r list program wanted; do
  found=$(command -v "$program") || { unchecked+=("$program"); continue; }
  owner=$(dpkg -S "$(readlink -f "$found")" | cut -d: -f1)
  line=${lines[$list]}
  has=no
  [[ " ${line##*apt-get install -y } " != *" $owner "* ]] || has=yes
  [ "$has" = "$wanted" ] || fail "install-packages.sh $list: $owner (for $program) listed: $has, expected $wanted: $line"
done <<'PROGRAMS'
show man yes
show ffmpeg yes
package dpkg-shlibdeps yes
package file yes
web emcc yes
web node yes
web cmake yes
web ffmpeg no
web man no
web chromium no
web firefox-esr no
web WebKitWebDriver no
web pulseaudio no
web Xvfb no
all chromium yes
all WebKitWebDriver yes
all pulseaudio yes
PROGRAMS
[ ${#unchecked[@]} -eq 0 ] || echo "not installed here, so their packages were not checked: ${unchecked[*]}"

# A script the docs name that needs a package only the tests' list brings
# says which, where it is missing (python3 -S: without the site's packages).
status=0
output=$(python3 -S "$source_dir/assets/picture/draw_title.py" "$work/draft" 2>&1) || status=$?
[ "$status" -ne 0 ] && [[ $output == *python3-pil* ]] && [[ $output != *Traceback* ]] ||
  fail "draw_title.py without Pillow ended with $status and does not name python3-pil: $output"

# The rest needs root: apt itself runs.
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: apt's failures are checked as root only"
  exit 77
fi

# apt on a private configuration and state, so the machine's own lists stay
# as they are: no archive at all, and one that cannot be reached.
while IFS='|' read -r case sources expected; do
  apt=$work/$case
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/state"
  printf '%s\n' "$sources" >"$apt/sources.list"
  : >"$apt/status"
  cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/parts";
Dir::State "$apt/state";
Dir::State::Lists "$apt/lists";
Dir::State::status "$apt/status";
Dir::Cache "$apt/cache";
Debug::NoLocking "1";
Acquire::Retries "0";
CONF
  stub "$apt/bin" ""
  status=0
  output=$(cd "$work" && PATH=$apt/bin APT_CONFIG=$apt/apt.conf INTRO_LOG_DIR="$apt/logs" bash "$script" show 2>&1) || status=$?
  [ "$status" -ne 0 ] || fail "$case: exit status 0"
  last=$(printf '%s\n' "$output" | tail -n 1)
  [[ $last =~ $expected ]] || fail "$case: last line '$last' does not match '$expected'"
  [[ $output == *"  | "* ]] || fail "$case: apt's last lines are not shown: $output"
  [ -s "$apt/logs/packages.log" ] || fail "$case: no log of apt's output"
  [ "$(printf '%s\n' "$output" | wc -l)" -le 45 ] || fail "$case: apt's whole output was shown"
done <<'CASES'
no-archive||^packages: failed: apt-get found no package build-essential: check that .*sources.list and .*parts/? name a Debian archive
unreachable|deb http://127.0.0.1:9/debian bookworm main|^packages: failed: apt-get could not download http://127.0.0.1:9/debian.*: check the network connection
CASES
