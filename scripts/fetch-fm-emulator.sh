#!/usr/bin/env bash
# Fetches Debian's source package of the FM emulator library that the desktop
# links (libadplug) into a folder of the build tree, with apt's checksum checks,
# and copies the emulator's own files out of it (nothing else of that package
# is used) into OUT/adplug/, with the package's licence as OUT/COPYING. The
# machine's own apt sources are read, never changed: their archives are named
# again as source entries in a private apt configuration and state under DEST.
# Where a download fails, its last line names it and starts with
# "fetch-fm-emulator: could not download".
#   fetch-fm-emulator.sh DEST OUT
set -euo pipefail
dest="$1"
out="$2"
emulator_files=(nukedopl.c nukedopl.h nemuopl.cpp nemuopl.h opl.h)
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
apt_dir="$dest/apt"

version="$(dpkg-query -W -f='${source:Version}' libadplug-dev 2>/dev/null || true)"
source_name="$(dpkg-query -W -f='${source:Package}' libadplug-dev 2>/dev/null || true)"
if [ -z "$version" ] || [ -z "$source_name" ]; then
  echo "fetch-fm-emulator: libadplug-dev is not installed, so there is no version to match" >&2
  exit 1
fi

copy_out() {
  local src="$1"
  mkdir -p "$out/adplug"
  for f in "${emulator_files[@]}"; do cp "$src/src/$f" "$out/adplug/$f"; done
  cp "$src/COPYING" "$out/COPYING"
}
stamp="$dest/.fetched-$version"
if [ -f "$stamp" ] && [ -d "$(cat "$stamp")" ]; then
  copy_out "$(cat "$stamp")"
  exit 0
fi

# Source entries for every archive the machine's apt configuration names.
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
eval "$(apt-config shell etc_dir Dir::Etc/d source_list Dir::Etc::sourcelist source_parts Dir::Etc::sourceparts)"
etc_dir="${etc_dir:-/etc/apt/}"
case "$source_list" in /*) ;; *) source_list="$etc_dir$source_list" ;; esac
case "$source_parts" in /*) ;; *) source_parts="$etc_dir$source_parts" ;; esac
: >"$apt_dir/sources.list"
for list in "$source_list" "$source_parts"/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$list" >>"$apt_dir/sources.list"
done
for stanzas in "$source_parts"/*.sources; do
  [ -f "$stanzas" ] || continue
  sed 's/^Types:.*/Types: deb-src/I' "$stanzas" >"$apt_dir/sources.list.d/$(basename "$stanzas")"
done

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Acquire::Languages=none"
)
mkdir -p "$apt_dir/state"
# An archive of the machine's that has no source indices (as some third-party
# ones do) is no obstacle as long as Debian's has the package.
apt-get "${apt_options[@]}" -q update >"$apt_dir/update.log" 2>&1 || true
find "$dest" -mindepth 1 -maxdepth 1 -type d ! -name apt -exec rm -rf {} +
if ! (cd "$dest" && apt-get "${apt_options[@]}" -q source "$source_name=$version") >"$apt_dir/source.log" 2>&1; then
  cat "$apt_dir/update.log" "$apt_dir/source.log" >&2
  # Without the network the source indices are missing too: name the download.
  url=$(sed -n -E 's/.*Failed to fetch +([a-z]+:[^ ]+).*/\1/p' "$apt_dir/source.log" "$apt_dir/update.log" | head -n 1)
  if [ -n "$url" ]; then
    echo "fetch-fm-emulator: could not download $url for the FM emulator's source package ($source_name $version): check the network connection (and any proxy) and the archives in the machine's apt sources" >&2
  elif grep -q "You must put some 'deb-src' URIs" "$apt_dir/source.log"; then
    echo "fetch-fm-emulator: could not download the FM emulator's source package ($source_name $version): the machine's apt sources ($source_list and $source_parts) name no archive to fetch it from" >&2
  else
    echo "fetch-fm-emulator: apt-get source $source_name=$version failed" >&2
  fi
  exit 1
fi
unpacked="$(find "$dest" -mindepth 1 -maxdepth 1 -type d ! -name apt | head -n 1)"
for f in "${emulator_files[@]}" ../COPYING; do
  if [ ! -f "$unpacked/src/$f" ]; then
    echo "fetch-fm-emulator: the source of $source_name $version has no src/$f" >&2
    exit 1
  fi
done
echo "$unpacked" >"$stamp"
copy_out "$unpacked"
