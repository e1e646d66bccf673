#!/usr/bin/env bash
# Fetches Debian's source package of an installed package, at the installed
# version, into DEST with apt's checksum checks, unpacks it there and prints
# the folder it unpacked into. The machine's own apt sources are read, never
# changed: their archives are named again as source entries in a private apt
# configuration and state under DEST/apt, which later fetches into the same
# DEST share. A package fetched before is not fetched again.
# Every message starts with NAME (default fetch-source-package); where a
# download fails, its last line is "NAME: could not download ...".
#   fetch-source-package.sh PACKAGE DEST "WHAT" [NAME]
#     PACKAGE  an installed binary package (libsdl2-dev): its source is fetched
#     WHAT     what the source is for, in the messages ("SDL2")
set -euo pipefail
package="$1"
dest="$2"
what="$3"
name="${4:-fetch-source-package}"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
apt_dir="$dest/apt"

version="$(dpkg-query -W -f='${source:Version}' "$package" 2>/dev/null || true)"
source_name="$(dpkg-query -W -f='${source:Package}' "$package" 2>/dev/null || true)"
if [ -z "$version" ] || [ -z "$source_name" ]; then
  echo "$name: $package is not installed, so there is no version of $what's source to match" >&2
  exit 1
fi

stamp="$dest/.fetched-$source_name-$version"
if [ -f "$stamp" ] && [ -d "$(cat "$stamp")" ]; then
  cat "$stamp"
  exit 0
fi

# Source entries for every archive the machine's apt configuration names.
write_sources() {
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/state"
  local etc_dir source_list source_parts list stanzas
  eval "$(apt-config shell etc_dir Dir::Etc/d source_list Dir::Etc::sourcelist source_parts Dir::Etc::sourceparts)"
  etc_dir="${etc_dir:-/etc/apt/}"
  case "$source_list" in /*) ;; *) source_list="$etc_dir$source_list" ;; esac
  case "$source_parts" in /*) ;; *) source_parts="$etc_dir$source_parts" ;; esac
  machine_sources="$source_list and $source_parts"
  : >"$apt_dir/sources.list"
  for list in "$source_list" "$source_parts"/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$list" >>"$apt_dir/sources.list"
  done
  for stanzas in "$source_parts"/*.sources; do
    [ -f "$stanzas" ] || continue
    sed 's/^Types:.*/Types: deb-src/I' "$stanzas" >"$apt_dir/sources.list.d/$(basename "$stanzas")"
  done
}

apt_options() {
  printf '%s\n' \
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" \
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" \
    -o "Dir::State=$apt_dir/state" \
    -o "Dir::State::Lists=$apt_dir/lists" \
    -o "Dir::Cache=$apt_dir/cache" \
    -o "Debug::NoLocking=1" \
    -o "APT::Sandbox::User=$(id -un)" \
    -o "Acquire::Languages=none"
}

work="$dest/$source_name-$version.unpack"
fetch() {
  local options
  mapfile -t options < <(apt_options)
  rm -rf "$work"
  mkdir -p "$work"
  (cd "$work" && apt-get "${options[@]}" -q source "$source_name=$version") >"$apt_dir/source.log" 2>&1
}

# The source indices of an earlier fetch are used again; where they no longer
# name this version (or there are none yet), they are read afresh.
machine_sources=""
write_sources_once() {
  if [ ! -f "$apt_dir/updated" ]; then
    write_sources
  else
    eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
    machine_sources="$source_list and $source_parts"
  fi
}
update() {
  local options
  mapfile -t options < <(apt_options)
  write_sources
  # An archive of the machine's that has no source indices (as some
  # third-party ones do) is no obstacle as long as Debian's has the package.
  apt-get "${options[@]}" -q update >"$apt_dir/update.log" 2>&1 || true
  touch "$apt_dir/updated"
}
write_sources_once
if [ ! -f "$apt_dir/updated" ]; then update; fi
if ! fetch; then
  update
  if ! fetch; then
    cat "$apt_dir/update.log" "$apt_dir/source.log" >&2
    # Without the network the source indices are missing too: name the download.
    url=$(sed -n -E 's/.*Failed to fetch +([a-z]+:[^ ]+).*/\1/p' "$apt_dir/source.log" "$apt_dir/update.log" | head -n 1)
    if [ -n "$url" ]; then
      echo "$name: could not download $url for $what's source package ($source_name $version): check the network connection (and any proxy) and the archives in the machine's apt sources" >&2
    elif grep -q "You must put some 'deb-src' URIs" "$apt_dir/source.log"; then
      echo "$name: could not download $what's source package ($source_name $version): the machine's apt sources ($machine_sources) name no archive to fetch it from" >&2
    elif grep -q -E "Can not find version|Unable to find a source package" "$apt_dir/source.log"; then
      echo "$name: could not download $what's source package ($source_name $version): the archives no longer have the version installed here; upgrading $package (apt-get install $package) brings the one they have" >&2
    else
      echo "$name: apt-get source $source_name=$version failed" >&2
    fi
    exit 1
  fi
fi
unpacked="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
if [ -z "$unpacked" ]; then
  echo "$name: apt-get source $source_name=$version unpacked nothing" >&2
  exit 1
fi
echo "$unpacked" >"$stamp"
echo "$unpacked"
