#!/usr/bin/env bash
# Every program and manual page the README, ARCHITECTURE.md and docs/ name in the
# build folder (build/bin/..., build/man/..., build/bench/...) is one the full
# build makes, under that name.
#   readme_names.sh BUILD_DIR
source "$(dirname "$0")/common.sh"
build=$1
missing=()
while IFS=: read -r file name; do
  [ -e "$build/${name#build/}" ] || missing+=("$file names $name")
done < <(cd "$source_dir" && grep -o -E 'build/(bin|man|bench)/[A-Za-z0-9._/-]*[A-Za-z0-9]' README.md ARCHITECTURE.md docs/*.md | sort -u)
[ ${#missing[@]} -eq 0 ] || fail "not made by the build: ${missing[*]}"
