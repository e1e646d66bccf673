#!/usr/bin/env bash
# What a newcomer meets, each in a build of its own (slow: a stage of
# test.sh, not a ctest test):
# - as a user without root, `build.sh show` builds the show and its manual
#   page, which README's first steps use, then `build.sh programs` what
#   `cmake --install` and the Debian package take, and both then work;
# - without emscripten, broken emscripten, or no network for the FM emulator's
#   source package, `build.sh all` says in one line that the web page was
#   skipped and why, and builds the rest;
# - without ffmpeg the recorder's tests, without chromium or npm the web
#   page's, without file the package's, are skipped, not failed;
# - with a home that cannot be written, the web page's tests still run.
#   newcomer.sh BUILD_DIR   (the full build, for the web page's tests)
source "$(dirname "$0")/common.sh"
main_build=$(cd "$1" && pwd)
# The newcomer's own checkout, which the user can read wherever this one lies.
tree=$work/checkout
copy_checkout "$tree"
build=$work/build
newcomer() { (cd "$tree" && as_user env INTRO_BUILD_DIR="$build" "$@" 2>&1 </dev/null); }
no_emscripten=$work/no-emscripten
path_without "$no_emscripten" emcc emcmake em++

# The show, as a user, then the programs, installed and packaged from that build.
mkdir -p "$build"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$work" "$build"
output=$(PATH=$no_emscripten newcomer bash scripts/build.sh show) || fail "build.sh show: $output"
for file in bin/walruses-intro man/walruses-intro.6; do
  [ -e "$build/$file" ] || fail "build.sh show did not make $file: $output"
done
[ ! -e "$build/bin/intro-record" ] || fail "build.sh show built more than the show"
output=$(PATH=$no_emscripten newcomer bash scripts/build.sh programs) || fail "build.sh programs: $output"
! grep -q -E '^-- |^\[[0-9]+/' <<<"$output" || fail "build.sh programs shows cmake's or ninja's output: $output"
installed=$work/installed
output=$(PATH=$no_emscripten newcomer cmake --install "$build" --prefix "$installed") || fail "cmake --install: $output"
for file in bin/walruses-intro bin/intro-record bin/hsc-render share/man/man6/walruses-intro.6.gz share/man/man1/hsc-render.1.gz; do
  [ -e "$installed/$file" ] || fail "cmake --install did not install $file"
done
output=$(PATH=$no_emscripten newcomer bash -c "cd '$build' && cpack -G DEB") || fail "cpack: $output"
compgen -G "$build/*.deb" >/dev/null || fail "cpack made no package: $output"

# The documented build-time settings, first thing in a fresh checkout, on a machine
# with only the show's packages (no GTest, no Google Benchmark).
fresh=$work/fresh-checkout
copy_checkout "$fresh"
settings=$(sed -n '/^## Build-time settings/,/^## /{/^```sh/,/^```/p;}' "$source_dir/docs/building.md" | sed -n 2p)
[ -n "$settings" ] || fail "docs/building.md shows no build-time settings"
output=$(cd "$fresh" && PATH=$no_emscripten eval "$settings -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" 2>&1 </dev/null) ||
  fail "docs/building.md's '$settings' needs packages beyond the show's: $output"
rm -rf "$fresh"

# The web page skipped, in one line each time, while the rest builds.
expect_web_skipped() {  # what, expected reason, command...
  local what=$1 reason=$2 output status=0; shift 2
  output=$(cd "$tree" && env INTRO_BUILD_DIR="$build" "$@" bash scripts/build.sh all 2>&1 </dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "$what: build.sh all ended with $status: $output"
  [ "$(grep -c -i 'web page' <<<"$output")" -le 2 ] || fail "$what: more than a line about the web page: $output"
  grep -q -E "^web page: skipped: $reason" <<<"$output" || fail "$what: no line 'web page: skipped: $reason' in: $output"
  [ -x "$build/bin/walruses-intro" ] && [ -x "$build/bin/intro-record" ] || fail "$what: the programs were not built"
}
expect_web_skipped "no emscripten" "emscripten is not installed" PATH="$no_emscripten"
tests=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
[ "${tests:-0}" -gt 100 ] || fail "no emscripten: the tests were not built ($tests)"
output=$(ctest --test-dir "$build" -R '^web_page$' 2>&1) || fail "the web page's stand-in test failed: $output"
grep -q '(Skipped)' <<<"$output" || fail "no skipped web page in ctest's summary: $output"
if command -v emcc >/dev/null 2>&1; then
  expect_web_skipped "emscripten without its compiler" "emscripten does not work: emcc: error: clang executable not found" \
    EM_LLVM_ROOT=/nonexistent
  # apt reads the machine's archives from this configuration: one out of reach.
  offline=$work/apt-offline
  mkdir -p "$offline/parts"
  echo "deb http://127.0.0.1:9/debian bookworm main" >"$offline/sources.list"
  printf 'Dir::Etc::SourceList "%s";\nDir::Etc::SourceParts "%s";\nAcquire::Retries "0";\n' \
    "$offline/sources.list" "$offline/parts" >"$offline/apt.conf"
  expect_web_skipped "no network" "could not download http://127.0.0.1:9/.* for the FM emulator's source package" \
    APT_CONFIG="$offline/apt.conf"
  # apt with no archive at all to fetch it from.
  no_sources=$work/apt-no-sources
  mkdir -p "$no_sources/parts"
  : >"$no_sources/sources.list"
  printf 'Dir::Etc::SourceList "%s";\nDir::Etc::SourceParts "%s";\n' \
    "$no_sources/sources.list" "$no_sources/parts" >"$no_sources/apt.conf"
  expect_web_skipped "no apt sources" "could not download the FM emulator's source package .*: the machine's apt sources .* name no archive" \
    APT_CONFIG="$no_sources/apt.conf"
  # An emcc that fails its check in words of its own, in a build of its own
  # (a build keeps the emcc it found), on a machine with the web page's
  # packages only (no GTest, no Google Benchmark).
  broken=$work/broken-emcc
  path_without "$broken" emcc
  printf '#!/bin/sh\necho "emcc: cannot find its configuration" >&2\nexit 1\n' >"$broken/emcc"
  chmod +x "$broken/emcc"
  output=$(cd "$tree" && PATH=$broken INTRO_BUILD_DIR="$work/broken-build" bash scripts/build.sh web \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1 </dev/null) &&
    fail "a failing emcc: build.sh web ended with 0: $output"
  grep -q -x "web page: skipped: emscripten does not work: emcc --check ended with 1: emcc: cannot find its configuration" <<<"$output" ||
    fail "a failing emcc: its reason is not given: $output"
fi

# Tests that need a program the machine lacks are skipped, never failed, and
# never run without it.
expect_skipped() {  # program(s) taken away, build, tests that must be skipped (a pattern), ctest arguments...
  local gone=$1 dir=$2 skipped=$3 output status=0 ran; shift 3
  local path=$work/without-${gone// /-}
  path_without "$path" $gone
  output=$(PATH=$path ctest --test-dir "$dir" --output-on-failure "$@" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "without $gone: ctest $* failed: $output"
  ran=$(grep -E "Test +#[0-9]+: ($skipped) " <<<"$output" | grep -v -F '***Skipped' || true)
  grep -q '(Skipped)' <<<"$output" && [ -z "$ran" ] || fail "without $gone: not skipped: ${ran:-$output}"
}
expect_skipped "ffmpeg ffprobe" "$build" 'record_[a-z_]+' -L record
expect_skipped file "$build" package_installs -L package
if [ -d "$main_build/web" ]; then
  expect_skipped "chromium chromium-browser google-chrome" "$main_build" 'web_(virtual_time|live)_chromium' -R '^web_(virtual_time|live)_chromium$'
  # Without npm its driver is not installed: the browser tests say so.
  no_npm=$work/without-npm
  path_without "$no_npm" npm
  status=0
  output=$(PATH=$no_npm NODE_PATH= node "$source_dir/tests/web/virtual_time_test.js" chromium "$main_build/web" "$main_build/bin/intro-record" 2>&1) || status=$?
  [ "$status" -eq 77 ] && grep -q -x 'skipped: the chromium tests need their driver puppeteer-core, not installed.*' <<<"$output" ||
    fail "without its driver, the browser test ended with $status, not skipped: $output"
  # A home that cannot be written, even by root: the driver installs and
  # firefox starts all the same.
  output=$(HOME=/proc/self ctest --test-dir "$main_build" --output-on-failure -R '^web_virtual_time_firefox$' 2>&1) ||
    fail "with a home that cannot be written: $output"
fi
echo "newcomer checks: all passed"
