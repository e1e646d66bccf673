# Sourced by the tests' scripts: a check that fails ends the test with one
# line saying what was found instead of what was expected.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_equal() {  # what, got, expected
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}
