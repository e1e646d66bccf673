#!/usr/bin/env bash
# The project speaks of the program as its own, in what a user reads and in
# its sources alike: what it does and why, never of another program or
# machine that it would follow or copy.
source "$(dirname "$0")/common.sh"
cd "$source_dir"
# The phrases are kept in rot13, which tr undoes, as this file is one of
# those read.
rot13() { tr 'A-Za-z' 'N-ZA-Mn-za-m' <<<"$1"; }
refused=$(rot13 "\obevtvany('f)?\o|\oQBF\o|\ocbeg bs\o|\o(snvgushy|zbqrea|jryy-znqr) cbeg\o|\ocbegrq\o|\onf vg ena\o|\onf ba gur CP\o|\onf gur [0-9]+-ovg [n-m]+ qvq\o")
allowed=$(rot13 "na bevtvany ghar")
files=()
if [ -e .git ] && command -v git >/dev/null; then
  while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z)
else
  while IFS= read -r -d '' file; do files+=("$file"); done < <(find . -path './build*' -prune -o -type f -print0)
fi
found=$(grep -I -n -i -E "$refused" "${files[@]}" | grep -v -i "$allowed" || true)
[ -z "$found" ] || fail "these lines speak of another program: $found"
