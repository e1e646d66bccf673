#!/usr/bin/env bash
# The files a user reads speak of the program as its own: what it does and
# why, never of another program that it would follow or copy.
source "$(dirname "$0")/common.sh"
cd "$source_dir"
files=(README.md ARCHITECTURE.md run.sh web.sh test.sh platform/web/page/index.html packaging/*.in packaging/*.desktop packaging/copyright packaging/CMakeLists.txt)
while IFS= read -r page; do files+=("$page"); done < <(git ls-files '*.[1-8].txt' 2>/dev/null || find . -name '*.[1-8].txt')
found=$(grep -n -i -E "\boriginal('s)?\b|\bDOS\b|\bport of\b|\b(faithful|modern|well-made) port\b|\bported\b" "${files[@]}" |
  grep -v -i 'an original tune' || true)
[ -z "$found" ] || fail "these lines speak of another program: $found"
