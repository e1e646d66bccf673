#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test, stage by
# stage: each stage runs even when one before it failed. One line a stage
# (each stage's output is in build/logs/, its last lines shown if it fails),
# the tests' own summary, then a summary of every stage: passed, failed or
# skipped and why. Exit status 1 if any stage failed.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/steps.sh
STEP_RESULTS=$(mktemp)
export STEP_RESULTS
trap 'rm -f "$STEP_RESULTS"' EXIT

# ctest's own summary (CI reads it), and why each skipped test was skipped.
ctest_summary() {  # log
  sed -n -E '/^[0-9]+% tests passed, /p; /^Total Test time/p; /^The following tests (did not run|FAILED):/,/^$/p' "$1"
  local last=build/Testing/Temporary/LastTest.log
  [ -f "$last" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 } /^skipped: / { sub(/^skipped: /, ""); print "  " name " skipped: " $0 }' "$last"
}
run_tests() {
  ctest --test-dir build --output-on-failure --no-tests=error "$@"
}
test_stage() {  # name, ctest arguments
  local name=$1 status=0; shift
  step "$name" run_tests "$@" || status=$?
  ctest_summary "$step_log_dir/${name// /-}.log"
  return "$status"
}

bash scripts/install-packages.sh all
bash scripts/build.sh all
test_stage tests -j "$(nproc)" --label-exclude 'desktop|live'
# The desktop programs under Xvfb and the live web page measure real time, so
# they run one at a time.
test_stage "desktop and live tests" --label-regex 'desktop|live'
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
