#!/usr/bin/env bash
# ./test.sh as a newcomer meets it. Where the packages cannot be installed (a
# user without sudo) it says what root must run in one line and stops with
# status 2, running nothing else. Otherwise it takes every stage even when one
# before it failed, ends with a summary of each (passed, failed, skipped and
# why) and a non-zero status, prints ctest's own summary line, and shows a
# failed test stage by the failing tests' own output. The scripts it calls
# stand in here for the real ones, each failing or skipping as a newcomer's
# might; the tests are run by the real ctest.
source "$(dirname "$0")/common.sh"
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tests/setup" "$tree/build"
cp "$source_dir/test.sh" "$tree/"
cp "$source_dir/scripts/steps.sh" "$source_dir/scripts/ctest-steps.sh" "$source_dir/scripts/install-packages.sh" "$tree/scripts/"

stand_in() {  # file, body
  printf '#!/usr/bin/env bash\nsource "$(dirname "$0")/%s"\n%s\n' "$3" "$2" >"$tree/$1"
}
# Every stage after the packages leaves a mark that it ran.
stand_in scripts/build.sh 'touch "$(dirname "$0")/../ran"
step configure true
step build bash -c "echo \"[1/2] Building CXX object a.o\"; echo \"a.cpp:1: error: broken\"; exit 1"
step "web page" bash -c "echo \"skipped: emscripten is not installed\"; exit 77"
exit 1' steps.sh
stand_in tests/setup/newcomer.sh 'exit 0' ../../scripts/steps.sh
stand_in scripts/sanitize-and-fuzz.sh 'step "sanitizer build" bash -c "echo \"x.cpp:2:3: error: unused variable [-Werror=unused-variable]\"; exit 1"
step fuzzing bash -c "echo \"skipped: clang++ is not installed\"; exit 77"
exit 1' steps.sh

# No sudo, and every package looks missing: the real install-packages.sh.
bin=$work/no-sudo
path_without_packages "$bin"
chmod -R a+rX "$tree"  # the copy the user runs, as it may not enter the checkout's folder
status=0
output=$(PATH=$bin as_user bash "$tree/test.sh" 2>&1 </dev/null) || status=$?
[ "$status" -eq 2 ] || fail "no sudo: exit status $status, expected 2: $output"
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] && [[ $output == "install-packages: "*"as root run: apt-get "* ]] ||
  fail "no sudo: not the one line naming what root must run: $output"
[ ! -e "$tree/ran" ] || fail "no sudo: stages ran without their packages"

# The packages are there; one test of many fails. Its own words come last in
# its output, while ctest's progress fills the end of the stage's log. One
# test runs a script with steps of its own, which are not the stage's.
cat >"$tree/scripts/install-packages.sh" <<'STANDIN'
source "$(dirname "$0")/steps.sh"
step_record packages passed "all installed"
STANDIN
cat >"$tree/build/own-steps.sh" <<'STANDIN'
source "$(dirname "$0")/../scripts/steps.sh"
step "a step of the test's own" true
STANDIN
{
  echo "add_test(fixture_own_steps bash $tree/build/own-steps.sh)"
  echo 'add_test(fixture_fails sh -c "echo checking the frames; echo FAIL: frame 12 differs; exit 1")'
  for n in $(seq 50); do echo "add_test(fixture_passes_$n true)"; done
  echo 'add_test(fixture_skips sh -c "echo skipped: no browser here; exit 77")'
  echo 'set_tests_properties(fixture_skips PROPERTIES SKIP_RETURN_CODE 77)'
  echo 'add_test(fixture_desktop true)'
  echo 'set_tests_properties(fixture_desktop PROPERTIES LABELS desktop)'
} >"$tree/build/CTestTestfile.cmake"

status=0
output=$(env -u CI bash "$tree/test.sh" 2>&1 </dev/null) || status=$?
[ "$status" -ne 0 ] || fail "exit status 0 though stages failed: $output"
summary=${output#*Summary:}
[ "$summary" != "$output" ] || fail "no summary: $output"
while IFS='|' read -r stage expected; do
  [[ $summary =~ $'\n'"  $stage "+$expected ]] || fail "the summary lacks '$stage $expected': $summary"
done <<'STAGES'
packages|passed \(all installed\)
configure|passed \([0-9]+ s\)
build|failed: exit status 1 \(log: build/logs/build.log\)
web page|skipped: emscripten is not installed
tests|failed: 98% tests passed, 1 tests failed out of 53 \(log: build/logs/tests.log\)
  fixture_skips|skipped: no browser here
desktop and live tests|passed
newcomer checks|passed
sanitizer build|failed: exit status 1
fuzzing|skipped: clang\+\+ is not installed
STAGES
[[ $output == *$'\n'"98% tests passed, 1 tests failed out of 53"$'\n'* ]] || fail "ctest's summary line is not shown: $output"
[[ $summary != *"a step of the test's own"* ]] || fail "a test's own step is in the summary: $summary"
[[ $output == *"  | a.cpp:1: error: broken"* ]] || fail "the failed build's last lines are not shown: $output"
[[ $output == *"  | x.cpp:2:3: error: unused variable"* ]] || fail "the compiler's error is not shown: $output"
shown=$(sed -n '/^tests \.\.\.$/,/^tests: failed/p' <<<"$output")
[[ $shown == *"  | fixture_fails: Failed "*"  | checking the frames"$'\n'"  | FAIL: frame 12 differs"* ]] ||
  fail "the failed test's own output is not shown: $shown"
[[ $shown != *"fixture_passes_"* ]] || fail "ctest's progress is shown for the failed stage: $shown"
exit 0
