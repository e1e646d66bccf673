#!/usr/bin/env bash
# Builds the Debian package, checks it as Debian would (lintian, the desktop
# entry, the AppStream metadata, the icons), installs it with dpkg into a
# scratch root whose package database is this machine's, so that dpkg's own
# checks of dependencies and of files owned by other packages run, and runs
# the installed recorder from there.
# Usage: package_installs.sh BUILD_DIR WORK_DIR
#   DPKG_ADMINDIR  the machine's package database (default /var/lib/dpkg)
set -euo pipefail
source "$(dirname "$0")/../checks.sh"
build=$1 work=$2
machine=${DPKG_ADMINDIR:-/var/lib/dpkg}
unset DPKG_ADMINDIR
rm -rf "$work" && mkdir -p "$work"

# Made under the strictest umask a user may have: the package's folders are
# still everyone's to read.
(umask 077 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work"
deb=${debs[0]}

# Dependencies come from the programs' own libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libadplug libpng16; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Errors and warnings both fail; lintian's informational tags do not.
lintian --no-tag-display-limit "$deb" >"$work/lintian.txt" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.txt" >&2; then fail "lintian found the problems above"; fi

# A root holding only a copy of this machine's package database: the state
# of every installed package and the list of files each one owns.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
cp "$machine/status" "$admin/status"
cp "$machine"/info/*.list "$admin/info/"
for table in diversions statoverride; do
  [ ! -f "$machine/$table" ] || cp "$machine/$table" "$admin/$table"
done
: >"$admin/available"
# dpkg looks for ldconfig and start-stop-daemon on PATH, and a user's PATH on
# Debian has no sbin folder.
scratch_dpkg() { PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin" dpkg --root="$root" --force-not-root --no-triggers "$@"; }

# No file of the package may belong to another installed package (directories
# are shared); an earlier version of its own, installed here, it replaces.
package=$(dpkg-deb -f "$deb" Package)
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' >"$work/files.txt"
[ -s "$work/files.txt" ] || fail "the package holds no files"
xargs -d '\n' dpkg-query --admindir="$admin" -S <"$work/files.txt" 2>/dev/null |
  awk -v own="$package: " 'index($0, own) != 1' >"$work/owners.txt" || true
[ ! -s "$work/owners.txt" ] || { cat "$work/owners.txt" >&2; fail "files of the package belong to installed packages"; }

scratch_dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
[ "$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package")" = "install ok installed" ] ||
  fail "dpkg does not hold the package as installed"
while read -r file; do
  [ -e "$root$file" ] || [ -L "$root$file" ] || fail "dpkg did not install $file"
  [ "$(dpkg-query --admindir="$admin" -S "$file" 2>/dev/null)" = "$package: $file" ] ||
    fail "$file does not belong to $package alone"
done <"$work/files.txt"

for program in walruses-intro intro-record hsc-render; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not installed"
done
for page in man6/walruses-intro.6.gz man1/intro-record.1.gz man1/hsc-render.1.gz; do
  [ -s "$root/usr/share/man/$page" ] || fail "the manual page $page is not installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null) || true
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done

app_id=org.example.walruses.intro
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
  { cat "$work/appstream.txt" >&2; fail "the AppStream metadata is not valid"; }
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app_id.desktop")
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height, big-endian, at bytes 16 to 23.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The installed recorder runs the shortest show: its status and closing lines.
status=0
"$root/usr/bin/intro-record" --keys 0,0 >"$work/closing.txt" 2>"$work/stderr.txt" || status=$?
[ "$status" -eq 1 ] || { cat "$work/stderr.txt" >&2; fail "the installed intro-record ended with $status, expected the show's 1"; }
[ "$(wc -l <"$work/closing.txt")" -eq 3 ] || fail "expected the show's three closing lines"
# Purged, it leaves none of its files behind.
scratch_dpkg -P "$package" >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not purge the package"; }
while read -r file; do
  [ ! -e "$root$file" ] && [ ! -L "$root$file" ] || fail "purging left $file behind"
done <"$work/files.txt"
echo "package $(basename "$deb") installs beside this machine's packages, runs and purges"
