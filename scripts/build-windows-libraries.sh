#!/usr/bin/env bash
# Builds the libraries the Windows programs link, as static libraries for
# mingw-w64, into PREFIX (include/, lib/, lib/cmake/), and copies their
# licences into LICENCES: SDL2 and libpng from Debian's source packages of
# the versions this machine's own build links (fetched into SOURCES with
# scripts/fetch-source-package.sh), zlib from Debian's mingw-w64 package of
# it. A library built before at the same version is not built again.
# Where a source package cannot be had, the last line says why, starting
# with "build-windows-libraries: could not download".
#   build-windows-libraries.sh TOOLCHAIN SOURCES PREFIX LICENCES
set -euo pipefail
toolchain="$1"
sources="$2"
prefix="$3"
licences="$4"
here="$(cd "$(dirname "$0")" && pwd)"
name=build-windows-libraries
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p "$prefix" "$licences"
prefix="$(cd "$prefix" && pwd)"
licences="$(cd "$licences" && pwd)"
sysroot=/usr/x86_64-w64-mingw32

# zlib: Debian builds it for mingw-w64 (libz-mingw-w64-dev).
if [ ! -f "$sysroot/lib/libz.a" ] || [ ! -f "$sysroot/include/zlib.h" ]; then
  echo "$name: Debian's zlib for Windows is not installed ($sysroot/lib/libz.a): bash scripts/install-packages.sh windows installs it" >&2
  exit 1
fi
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib-copyright.txt"

# Configures, builds and installs one CMake project from an unpacked source
# folder, unless the same version is installed already.
build_library() {
  local label="$1" source="$2"
  shift 2
  local stamp="$prefix/.built-$(basename "$source")"
  [ -f "$stamp" ] && return 0
  local build="$sources/build-$(basename "$source")"
  rm -rf "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$sources/$label.log" 2>&1 &&
    cmake --build "$build" --parallel "$jobs" >>"$sources/$label.log" 2>&1 &&
    cmake --install "$build" >>"$sources/$label.log" 2>&1 || {
    tail -n 30 "$sources/$label.log" >&2
    echo "$name: building $label for Windows failed (the whole log: $sources/$label.log)" >&2
    exit 1
  }
  rm -rf "$build"
  touch "$stamp"
}

source_of() {  # PACKAGE WHAT: the unpacked source folder
  bash "$here/fetch-source-package.sh" "$1" "$sources" "$2" "$name"
}

sdl_source="$(source_of libsdl2-dev SDL2)"
# Only what a window, its renderer, sound and the keyboard need; no test programs.
build_library SDL2 "$sdl_source" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_VENDOR_INFO="Debian source $(basename "$sdl_source"), built for Windows"
cp "$sdl_source/LICENSE.txt" "$licences/SDL2-LICENSE.txt"

png_source="$(source_of libpng-dev libpng)"
build_library libpng "$png_source" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include"
cp "$png_source/LICENSE" "$licences/libpng-LICENSE.txt"
