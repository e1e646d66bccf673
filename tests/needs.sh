#!/usr/bin/env bash
# Runs a test that needs programs this machine may lack: when one is missing,
# says so in one line and exits 77, which ctest reports as a skip (the
# test's SKIP_RETURN_CODE), so a missing program never passes for a fault.
#   needs.sh PROGRAM... -- COMMAND [ARGUMENT...]
# A PROGRAM may name alternatives, any of which will do: chromium|chromium-browser
set -euo pipefail
missing=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  found=0
  IFS='|' read -r -a alternatives <<<"$1"
  for program in "${alternatives[@]}"; do
    if command -v "$program" >/dev/null 2>&1; then found=1; break; fi
  done
  [ "$found" -eq 1 ] || missing+=("${1//|/ or }")
  shift
done
[ $# -gt 1 ] || { echo "usage: needs.sh PROGRAM... -- COMMAND [ARGUMENT...]" >&2; exit 2; }
shift
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: not found on PATH: ${missing[*]}"
  exit 77
fi
exec "$@"
