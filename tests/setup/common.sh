# Shared by the set-up checks: a scratch folder, failures, and the ways a
# newcomer's machine differs from this one (no root, a program missing).
set -euo pipefail
# The scripts run here report to no summary but their own.
unset STEP_RESULTS
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "failed: $*" >&2
  exit 1
}

# A folder of links to every program on PATH but the ones named, to be used
# as PATH: the machine as it is without those programs. Put a stand-in there
# only under a name given here, or after removing the link: writing to a
# link writes the machine's own program.
path_without() {  # folder program...
  local folder=$1 dir name; shift
  mkdir -p "$folder"
  local IFS=:
  for dir in $PATH; do
    [ -d "$dir" ] && ln -s "$dir"/* "$folder"/ 2>/dev/null || true
  done
  for name in "$@"; do rm -f "$folder/$name"; done
}

# A PATH folder (see path_without) where every Debian package looks missing,
# and sudo is what the caller puts there, or missing.
path_without_packages() {  # folder
  path_without "$1" sudo dpkg-query
  rm -f "$1/dpkg-query"  # a link to the machine's own, never to be written through
  printf '#!/bin/sh\necho "unknown ok not-installed"\nexit 1\n' >"$1/dpkg-query"
  chmod +x "$1/dpkg-query"
}

# git on the checkout, whoever owns it: root running a user's clone is
# refused by git otherwise, and its file list is all that is asked of it.
checkout_git() {
  git -C "$source_dir" -c safe.directory='*' "$@"
}

# In the checkout unpacked from a source tarball, where git cannot tell:
# every file but what the builds, README's examples and a release make in it
# (the folders .gitignore keeps out of a clone).
tarball_files() {
  (cd "$source_dir" && find . \( -path './build*' -o -path ./out -o -path './dist*' \) -prune -o -type f -print0)
}

# Copies the checkout's files to DEST, readable by every user, as the user
# of as_user may not enter the folder this one lies in (root's home is mode
# 700): what git tracks and what it would, or, unpacked from a source
# tarball, its own files.
copy_checkout() {  # dest
  mkdir -p "$1"
  (cd "$source_dir" && if [ -e .git ] && command -v git >/dev/null; then checkout_git ls-files -co --exclude-standard -z; else
    tarball_files; fi | grep -z -v -E '^(\./)?build' | xargs -0 cp --parents -t "$1")
  chmod -R a+rX "$1"
}

# Runs a command as a user who is not root (nobody, when this runs as root).
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- env PATH="$PATH" HOME="$work" "$@"
  else
    "$@"
  fi
}
