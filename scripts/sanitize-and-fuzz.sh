#!/usr/bin/env bash
# Runs the test suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize), then fuzzes the module check and the player with libFuzzer
# (build-fuzz) for a bounded time, one line a step (scripts/ctest-steps.sh). Every
# step runs; exits non-zero if any failed.
#   FUZZ_SECONDS  how long the fuzzer runs (default 60)
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/ctest-steps.sh
fuzz_seconds="${FUZZ_SECONDS:-60}"
jobs="$(nproc)"

# SDL and the graphics stack keep allocations until exit; that is no fault of ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

sanitizer_build() {
  cmake -S . -B build-sanitize -G Ninja -DINTRO_SANITIZE=ON -DINTRO_BENCHMARKS=OFF -DINTRO_WEB=OFF \
    -DINTRO_WINDOWS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-sanitize -- -k 0
}

# libFuzzer comes with clang.
fuzz_build() {
  step_needs clang++ "the fuzz build" all || return
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DINTRO_FUZZ=ON -DINTRO_TESTS=OFF -DINTRO_WEB=OFF \
    -DINTRO_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build build-fuzz --target hsc_play_fuzz hsc_fuzz_seeds
}
fuzzing() {
  local corpus=build-fuzz/corpus/hsc_play
  rm -rf "$corpus" && mkdir -p "$corpus" build-fuzz/findings
  local longest
  longest=$(build-fuzz/fuzz/hsc-fuzz-seeds "$corpus") || return 1
  build-fuzz/fuzz/hsc-play-fuzz -max_total_time="$fuzz_seconds" -max_len="$longest" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 \
    "$corpus" 2>build-fuzz/fuzz.log || { tail -n 60 build-fuzz/fuzz.log; echo "failed: the fuzzer found a fault (build-fuzz/findings/)"; return 1; }
  tail -n 12 build-fuzz/fuzz.log
}

status=0
step "sanitizer build" sanitizer_build || status=1
# The tests that need a display carry the label desktop; the release's carry
# the label release: the release is gathered and checked by the plain build,
# and this one makes no web page to gather. Nor does it make the Windows
# programs, which are cross-compiled without the sanitizers: their tests
# under wine say they are skipped here, and run in the plain build.
ctest_step "sanitizer tests" build-sanitize -j "$jobs" -LE 'desktop|release' || status=1
fuzz_status=0
step "fuzz build" fuzz_build || fuzz_status=$?
case $fuzz_status in
  0) step "fuzzing" fuzzing || status=1 ;;
  "$step_skip") step_record fuzzing skipped "no fuzz build" ;;
  *) status=1; step_record fuzzing skipped "the fuzz build failed" ;;
esac
exit "$status"
