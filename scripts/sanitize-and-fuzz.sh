#!/usr/bin/env bash
# Runs the test suite once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize), then fuzzes the module check and the player with libFuzzer
# (build-fuzz) for a bounded time. Exits non-zero on any failure.
#   FUZZ_SECONDS  how long the fuzzer runs (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${FUZZ_SECONDS:-60}"
jobs="$(nproc)"

# SDL and the graphics stack keep allocations until exit; that is no fault of ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== sanitizer build and tests" >&2
cmake -S . -B build-sanitize -G Ninja -DINTRO_SANITIZE=ON -DINTRO_BENCHMARKS=OFF -DINTRO_WEB=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-sanitize
# The tests that need a display carry the label desktop.
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE desktop

echo "== fuzzing the module check and the player for ${fuzz_seconds} s" >&2
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DINTRO_FUZZ=ON -DINTRO_TESTS=OFF -DINTRO_WEB=OFF \
  -DINTRO_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target hsc_play_fuzz hsc_fuzz_seeds
corpus=build-fuzz/corpus/hsc_play
rm -rf "$corpus" && mkdir -p "$corpus"
build-fuzz/fuzz/hsc-fuzz-seeds "$corpus"
mkdir -p build-fuzz/findings
# The compiled-in song is the largest seed; leave room to grow past it.
build-fuzz/fuzz/hsc-play-fuzz -max_total_time="$fuzz_seconds" -max_len=$((1587 + 1152 * 12)) \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 \
  "$corpus" 2>build-fuzz/fuzz.log || { tail -n 60 build-fuzz/fuzz.log >&2; exit 1; }
tail -n 12 build-fuzz/fuzz.log >&2
