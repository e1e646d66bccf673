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
# The allowed phrase is taken out of a line before it is read again, so that
# it hides no other phrase on its line.
refused_in() { sed -E "s/$allowed//Ig" | grep -i -E "$refused"; }
[ -n "$(refused_in <<<"$(rot13 'Gur fbat vf na bevtvany ghar, nf vg ena ba n CP.')")" ] &&
  [ -z "$(refused_in <<<"$(rot13 'Gur fbat vf na bevtvany ghar.')")" ] ||
  fail "the allowed phrase hides another on its line, or is refused itself"
files=()
if [ -e .git ] && command -v git >/dev/null; then
  while IFS= read -r -d '' file; do files+=("$file"); done < <(checkout_git ls-files -z)
else
  while IFS= read -r -d '' file; do files+=("$file"); done < <(tarball_files)
fi
[ ${#files[@]} -gt 0 ] || fail "found no files to read in $source_dir"
found=$(grep -I -n -i -E "$refused" "${files[@]}" | refused_in || true)
[ -z "$found" ] || fail "these lines speak of another program: $found"

# Unpacked from a source tarball, the project's own files are read, not what
# a release or README's examples made there: the licences the web page
# ships speak of their own authors' words. (A tarball of this check alone.)
if [ -z "${WORDING_OF_A_COPY:-}" ]; then
  unpacked=$work/unpacked
  mkdir -p "$unpacked/tests/setup" "$unpacked/dist/web" "$unpacked/out"
  cp "$source_dir/tests/setup/common.sh" "$source_dir/tests/setup/wording.sh" "$unpacked/tests/setup/"
  rot13 "gur bevtvany nhgube" | tee "$unpacked/dist/web/COPYING.txt" >"$unpacked/out/notes.txt"
  output=$(WORDING_OF_A_COPY=1 bash "$unpacked/tests/setup/wording.sh" 2>&1) ||
    fail "unpacked from a tarball, what a release made is read: $output"
fi
