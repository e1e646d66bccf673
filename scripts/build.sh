#!/usr/bin/env bash
# Configures and builds into build/ (extra arguments go to cmake), one line a
# step, the output in build/logs/ (shown when a step fails).
#   build.sh show      only the show, build/bin/walruses-intro, and its manual
#                      page, build/man/walruses-intro.6
#   build.sh programs  the programs, their manual pages, the desktop entry and
#                      icon: all that `cmake --install build` and the Debian
#                      package take, without the tests and benchmarks
#   build.sh web       the web page, into build/web/
#   build.sh windows   the Windows programs, into build/windows/bin/, with the
#                      licences of what they carry in build/windows/licences/
#   build.sh all       the programs, the tests and the benchmarks, then the web
#                      page where emscripten works here and the Windows
#                      programs where mingw-w64 is installed (the default)
#   build.sh release   the programs, the web page and the Windows programs,
#                      then a release of them gathered into dist/ by
#                      scripts/release.sh: the web page with the Windows zip,
#                      the Debian package and the video
#   INTRO_BUILD_DIR    the build folder (default build)
#   INTRO_DIST_DIR     the release's folder (default dist)
# Where the web page cannot be built (no working emscripten, no network for
# the FM emulator's source package), `all` says why in one line and builds
# the rest; `web` fails with that line. The same holds for the Windows
# programs (no mingw-w64, no network for the source packages).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
build_dir=${INTRO_BUILD_DIR:-build}
what=${1:-all}
[ $# -eq 0 ] || shift

# Without a configured build nothing else can be built: the steps that
# would have followed are reported as skipped.
configure() {
  step configure configure_build "$@" && return 0
  step_record build skipped "the configure step failed"
  [ "$what" != all ] && [ "$what" != web ] && [ "$what" != release ] ||
    step_record "web page" skipped "the configure step failed"
  [ "$what" != all ] && [ "$what" != windows ] && [ "$what" != release ] ||
    step_record "windows programs" skipped "the configure step failed"
  exit 1
}
# A library or tool CMake cannot find is a package not yet installed.
configure_build() {
  local output=$step_log_dir/configure.output.txt status missing
  cmake -S . -B "$build_dir" -G Ninja "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  missing=$(sed -n -E 's/.*Could NOT find ([^ ]+).*/\1/p; s/.*Could not find a package configuration file provided by "([^"]+)".*/\1/p' "$output" | head -n 1)
  rm -f "$output"
  if [ "$status" -ne 0 ] && [ -n "$missing" ]; then
    local list=$what
    [ "$list" != programs ] || list=show
    echo "failed: CMake found no $missing: bash scripts/install-packages.sh $list installs what this build needs"
  fi
  return "$status"
}
# The tests and benchmarks are left out of a new build folder only: one that
# has them (from `all`) keeps them.
without_tests() {
  [ -f "$build_dir/CMakeCache.txt" ] || echo -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF
}

# Everything that can be built is: one part failing stops no other.
build() {
  step build cmake --build "$build_dir" "$@" -- -k 0
}

# A part with a target of its own outside the default build (the web page,
# the Windows programs), or a line "skipped: why" and status 77 where it
# cannot be built here: the configure step wrote why into SKIPPED_FILE, or a
# source package these parts are built from could not be downloaded.
build_part() {  # target, skipped file
  if [ -f "$build_dir/$2" ]; then
    echo "skipped: $(cat "$build_dir/$2")"
    return "$step_skip"
  fi
  local output=$step_log_dir/$1.output.txt status download
  cmake --build "$build_dir" --target "$1" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  download=$(grep -m 1 -E '^(build-windows-libraries|fetch-fm-emulator): could not download' "$output" || true)
  rm -f "$output"
  [ "$status" -ne 0 ] || return 0
  if [ -n "$download" ]; then
    echo "skipped: ${download#*: }"
    return "$step_skip"
  fi
  return "$status"
}

part() {  # step name, target, skipped file, required: 1 if a skip counts as a failure
  local status=0
  step "$1" build_part "$2" "$3" || status=$?
  if [ "$status" -eq "$step_skip" ]; then status=$4; fi
  return "$status"
}
web_page() { part "web page" web web-skipped.txt "$1"; }
windows_programs() { part "windows programs" windows windows-skipped.txt "$1"; }

case $what in
  show)
    configure $(without_tests) "$@"
    build --target intro_program manual_walruses-intro.6 ;;
  programs)
    configure $(without_tests) "$@"
    build ;;
  web)
    configure $(without_tests) "$@"
    web_page 1 ;;
  windows)
    configure $(without_tests) "$@"
    windows_programs 1 ;;
  release)
    configure $(without_tests) "$@"
    status=0
    build || status=$?
    web_page 0 || status=$?
    windows_programs 0 || status=$?
    [ "$status" -eq 0 ] || exit "$status"
    bash scripts/release.sh "$build_dir" "${INTRO_DIST_DIR:-dist}" ;;
  all)
    configure -DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON "$@"
    status=0
    build || status=$?
    web_page 0 || status=$?
    windows_programs 0 || status=$?
    exit "$status" ;;
  *) echo "usage: build.sh [show|programs|web|windows|all|release] [cmake arguments]" >&2; exit 2 ;;
esac
