#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test, stage by
# stage: each stage runs even when one before it failed. One line a stage
# (each stage's output is in build/logs/; a failed stage shows its last lines,
# a failed test stage the failing tests' own output), the tests' own summary,
# then a summary of every stage: passed, failed or skipped and why. Exit
# status 1 if any stage failed. Where the packages cannot be installed (no
# sudo: the one line says what root must run) it stops there, as run.sh does,
# with install-packages.sh's status: every stage would fail for want of them.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/ctest-steps.sh
STEP_RESULTS=$(mktemp)
export STEP_RESULTS
trap 'rm -f "$STEP_RESULTS"' EXIT

bash scripts/install-packages.sh all || exit
bash scripts/build.sh all
ctest_step tests build -j "$(nproc)" --label-exclude 'desktop|live'
# The desktop programs under Xvfb and the live web page measure real time, so
# they run one at a time.
ctest_step "desktop and live tests" build --label-regex 'desktop|live'
# What a newcomer meets, checked with builds of their own.
step "newcomer checks" bash tests/setup/newcomer.sh build
# The sanitizer build and the fuzzers.
bash scripts/sanitize-and-fuzz.sh

echo
echo "Summary:"
failed=0
while IFS=$'\t' read -r name result detail; do
  if [ "$result" = passed ]; then detail=${detail:+ ($detail)}; else detail=${detail:+: $detail}; fi
  printf '  %-24s %s%s\n' "$name" "$result" "$detail"
  [ "$result" != failed ] || failed=1
done <"$STEP_RESULTS"
exit "$failed"
