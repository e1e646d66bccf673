#!/usr/bin/env bash
# ./test.sh takes every stage even when one before it failed, ends with a
# summary of each (passed, failed, skipped and why) and a non-zero status,
# and still prints ctest's own summary line. The scripts it calls stand in
# here for the real ones, each failing or skipping as a newcomer's might.
source "$(dirname "$0")/common.sh"
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tests/setup" "$work/bin"
cp "$source_dir/test.sh" "$tree/"
cp "$source_dir/scripts/steps.sh" "$tree/scripts/"

stand_in() {  # file, body
  printf '#!/usr/bin/env bash\nsource "$(dirname "$0")/%s"\n%s\n' "$3" "$2" >"$tree/$1"
}
# No sudo: the packages cannot be installed.
stand_in scripts/install-packages.sh 'echo "install-packages: as root run: apt-get install -y cmake" >&2
step_record packages failed "as root run: apt-get install -y cmake"; exit 2' steps.sh
# The build breaks; the web page is skipped.
stand_in scripts/build.sh 'step configure true
step build bash -c "echo \"[1/2] Building CXX object a.o\"; echo \"a.cpp:1: error: broken\"; exit 1"
step "web page" bash -c "echo \"skipped: emscripten is not installed\"; exit 77"
exit 1' steps.sh
stand_in tests/setup/newcomer.sh 'exit 0' ../../scripts/steps.sh
stand_in scripts/sanitize-and-fuzz.sh 'step --no-warnings "sanitizer build" bash -c "echo \"x.cpp:2:3: warning: unused [-Wunused]\""
step fuzzing bash -c "echo \"skipped: clang++ is not installed\"; exit 77"
exit 1' steps.sh
# ctest: the tests pass, one of them skipped.
cat >"$work/bin/ctest" <<'CTEST'
#!/bin/sh
echo "1/2 Test #1: a ....   Passed"
echo "2/2 Test #2: b ....   ***Skipped"
echo
echo "100% tests passed, 0 tests failed out of 2"
echo
echo "Total Test time (real) =   0.01 sec"
echo
echo "The following tests did not run:"
printf '\t  2 - b (Skipped)\n'
CTEST
chmod +x "$work/bin/ctest"

status=0
output=$(PATH=$work/bin:$PATH CI=true bash "$tree/test.sh" 2>&1 </dev/null) || status=$?
[ "$status" -ne 0 ] || fail "exit status 0 though stages failed: $output"
summary=${output#*Summary:}
[ "$summary" != "$output" ] || fail "no summary: $output"
while IFS='|' read -r stage expected; do
  [[ $summary =~ $'\n'"  $stage "+$expected ]] || fail "the summary lacks '$stage $expected': $summary"
done <<'STAGES'
packages|failed: as root run: apt-get install -y cmake
configure|passed \(0 s\)
build|failed: exit status 1 \(log: build/logs/build.log\)
web page|skipped: emscripten is not installed
tests|passed
desktop and live tests|passed
newcomer checks|passed
sanitizer build|failed: compiler warnings: 1
fuzzing|skipped: clang\+\+ is not installed
STAGES
[[ $output == *"100% tests passed, 0 tests failed out of 2"* ]] || fail "ctest's summary line is not shown: $output"
[[ $output == *"  | a.cpp:1: error: broken"* ]] || fail "the failed build's last lines are not shown: $output"
[[ $output != *"Building CXX object"*"Building CXX object"* ]] || fail "the build's output is shown whole: $output"
[[ $output == *"  | x.cpp:2:3: warning: unused"* ]] || fail "the compiler's warning is not shown: $output"
exit 0
