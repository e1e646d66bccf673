#!/usr/bin/env bash
# Formats the C++ sources with clang-format, in the house style of .clang-format.
#   format.sh [FILE]...          rewrites the files given, or every tracked C++ file
#   format.sh --check [FILE]...  rewrites nothing; lists the files that would change
#                                and exits 1 if there is any
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
command -v clang-format >/dev/null || { echo "format.sh: clang-format is missing (scripts/install-packages.sh installs it)" >&2; exit 2; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
for file in "${files[@]}"; do
  [ -f "$file" ] || { echo "format.sh: no such file: $file" >&2; exit 2; }
done
if ! $check; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! clang-format --style=file --dry-run -Werror "$file" 2>/dev/null; then
    echo "$file"
    unformatted=1
  fi
done
exit $unformatted
