# Sourced by the scripts that run the tests as steps (scripts/steps.sh, which
# it sources, runs each): ctest's own summary lines, why each skipped test was
# skipped, and on a failure each failing test's own output instead of ctest's
# progress.
source "$(dirname "${BASH_SOURCE[0]}")/steps.sh"

# ctest's own summary lines (CI reads them), and why each skipped test was
# skipped, which also goes to the summary under the step: ctest_summary LOG
# LAST_TEST_LOG
ctest_summary() {
  sed -n -E '/^[0-9]+% tests passed, /p; /^Total Test time/p; /^The following tests (did not run|FAILED):/,/^$/p' "$1"
  [ -f "$2" ] || return 0
  local name reason
  while IFS=$'\t' read -r name reason; do
    echo "  $name skipped: $reason"
    step_record "  $name" skipped "$reason"
  done < <(awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
                /^skipped: / { sub(/^skipped: /, ""); print name "\t" $0 }' "$2")
}

# Each failed test's own output (its last lines), under ctest's line for it:
# ctest_failures CTEST_OUTPUT LAST_TEST_LOG LINES
ctest_failures() {
  awk -v lines="$3" '
    FNR == NR {
      if (match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: [^ ]+ /)) {
        name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
        result[name] = $0; sub(/^[^*]*\*\*\*/, "", result[name]); gsub(/  +/, " ", result[name])
      }
      next
    }
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; inside = 0; next }
    /^Output:$/ { getline; inside = 1; next }
    inside && /<end of output>$/ {
      sub(/<end of output>$/, ""); if ($0 != "") kept[n++] = $0; inside = 0; next
    }
    inside { kept[n++] = $0; next }
    /^Test Failed\.$/ {
      print name ": " (name in result ? result[name] : "Failed")
      first = n > lines ? n - lines : 0
      if (first > 0) print "(" first " lines before these are in the log)"
      for (i = first; i < n; i++) print kept[i]
    }' "$1" "$2"
}

# ctest, ending on a failure with a line that says how many tests failed; the
# failing tests' own output is what the step shows then. The scripts the
# tests run report their steps to no summary but their own.
ctest_run() {
  local dir=$1 output=$step_log_dir/ctest.output.txt status
  shift
  rm -f "$dir/Testing/Temporary/LastTest.log"
  env -u STEP_RESULTS ctest --test-dir "$dir" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, ' "$output" | tail -n 1)
    if [ -n "${STEP_FAILURE_TEXT:-}" ] && [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
      ctest_failures "$output" "$dir/Testing/Temporary/LastTest.log" "$(step_tail_lines)" >"$STEP_FAILURE_TEXT"
      [ ! -s "$STEP_FAILURE_TEXT" ] || [ -z "$summary" ] || echo "$summary" >>"$STEP_FAILURE_TEXT"
    fi
    echo "failed: ${summary:-ctest ended with status $status}"
  fi
  rm -f "$output"
  return "$status"
}

# ctest_step NAME BUILD_DIR CTEST_ARGUMENT...: the tests as a step, then
# ctest's summary.
ctest_step() {
  local name=$1 dir=$2 status=0
  shift 2
  step "$name" ctest_run "$dir" "$@" || status=$?
  ctest_summary "$step_log_dir/${name// /-}.log" "$dir/Testing/Temporary/LastTest.log"
  return "$status"
}
