#!/usr/bin/env bash
# The package test on a machine where an earlier version of the package is
# installed (as the documented apt line leaves it): the new one replaces its files,
# so the test must pass, and still fail where another package owns one.
# Usage: installed_before.sh BUILD_DIR WORK_DIR
#   DPKG_ADMINDIR  the machine's package database (default /var/lib/dpkg)
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
build=$1 work=$2
machine=${DPKG_ADMINDIR:-/var/lib/dpkg}
unset DPKG_ADMINDIR
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work"
package=$(sed -n 's/^set(CPACK_PACKAGE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$package" ] || fail "no package name in $build/CPackConfig.cmake"

# This machine's package database, with one more package installed: OWNER,
# holding /usr/bin/walruses-intro. The package itself, if this machine has it
# (the documented apt line installs it), is left out: OWNER is all there is of it.
database() {  # folder owner
  mkdir -p "$1/info"
  awk -v RS= -v ORS='\n\n' -v drop="$package" '{ split($0, line, "\n") } line[1] != "Package: " drop' \
    "$machine/status" >"$1/status"
  cp "$machine"/info/*.list "$1/info/"
  rm -f "$1/info/$package.list" "$1/info/$package:"*.list
  for table in diversions statoverride; do
    [ ! -f "$machine/$table" ] || cp "$machine/$table" "$1/$table"
  done
  printf 'Package: %s\nStatus: install ok installed\nPriority: optional\nSection: games\nMaintainer: Nobody <nobody@example.org>\nArchitecture: amd64\nVersion: 0.9\nDescription: an earlier build\n' "$2" >>"$1/status"
  printf '/usr\n/usr/bin\n/usr/bin/walruses-intro\n' >"$1/info/$2.list"
}

database "$work/own" "$package"
DPKG_ADMINDIR=$work/own bash "$here/package_installs.sh" "$build" "$work/own-run" >"$work/own.log" 2>&1 ||
  { cat "$work/own.log" >&2; fail "the package test fails where an earlier version of the package is installed"; }

database "$work/other" another-intro
status=0
DPKG_ADMINDIR=$work/other bash "$here/package_installs.sh" "$build" "$work/other-run" >"$work/other.log" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q 'another-intro: /usr/bin/walruses-intro' "$work/other.log" ||
  { cat "$work/other.log" >&2; fail "the package test took over a file of another package"; }
echo "the package replaces an earlier version of itself, and no other package's file"
