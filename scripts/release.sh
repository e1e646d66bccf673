#!/usr/bin/env bash
# Gathers a release from what the build made, into one folder that can go on
# a web server as it is: the web page, and beside its index.html the Windows
# zip, the Debian package and the video, which the page then offers. One
# line a part; a part that cannot be made here says why in that line and the
# release is gathered without it. Everything is made in a folder beside
# DIST_DIR and moved into its place only once complete, so DIST_DIR holds a
# whole release, the one before, or nothing.
# Usage: release.sh BUILD_DIR DIST_DIR
#   BUILD_DIR as `bash scripts/build.sh release` leaves it: the programs, the
#   web page in web/, the release's art and facts in release/, and the
#   Windows programs and their licences in windows/bin/ and windows/licences/.
#   INTRO_LOG_DIR  where each part's log goes (default BUILD_DIR/logs)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: release.sh BUILD_DIR DIST_DIR" >&2; exit 2; }
build=$(realpath "$1")
dist=$(realpath -m "$2")
cd "$(dirname "$0")/.."
export INTRO_LOG_DIR=${INTRO_LOG_DIR:-$build/logs}
source scripts/steps.sh

facts=$build/release/release-facts.sh
if [ ! -f "$facts" ]; then
  echo "release: no $facts: bash scripts/build.sh release builds what a release is made of" >&2
  exit 2
fi
source "$facts"  # zip_file, package_file, video_file, release_date, version
mkdir -p "$(dirname "$dist")"
work=$(mktemp -d "$dist.new.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
out=$work/release
mkdir "$out"

# First, so that nothing a user left beside the built page replaces a file of the release.
web_page() {
  if [ ! -f "$build/web/index.html" ]; then
    local why="the web page is not built (bash scripts/build.sh web builds it)"
    [ ! -f "$build/web-skipped.txt" ] || why="the web page cannot be built here: $(cat "$build/web-skipped.txt")"
    echo "skipped: $why"
    return "$step_skip"
  fi
  cp -R "$build/web/." "$out/"
}

debian_package() {
  step_needs dpkg-shlibdeps "the Debian package" package && step_needs file "the Debian package" package || return
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack"
  mv "$work/cpack/$package_file" "$out/"
}

video() {
  step_needs ffmpeg "the video" package || return
  local status=0
  "$build/bin/intro-record" --video "$out/$video_file" || status=$?
  [ "$status" -eq 1 ]  # the show's own status; the recorder's errors are 2
}

# The programs, the art, a screenshot and every licence, flat as BBS
# archives are, file_id.diz at the top where a board's upload check looks.
windows_zip() {
  local windows=$build/windows program
  # Where this build cannot make the Windows programs, what lies in
  # windows/ is from some build before, not this one's.
  if [ -f "$build/windows-skipped.txt" ]; then
    echo "skipped: the Windows programs cannot be built here: $(cat "$build/windows-skipped.txt")"
    return "$step_skip"
  fi
  for program in walruses-intro intro-record hsc-render; do
    if [ ! -f "$windows/bin/$program.exe" ] || [ ! -d "$windows/licences" ]; then
      echo "skipped: no Windows build in $windows (bash scripts/build.sh windows makes it)"
      return "$step_skip"
    fi
  done
  step_needs zip "the Windows zip" package || return
  local files=$work/zip
  mkdir -p "$files/licences"
  # The programs and whatever the build put beside them to run them.
  find "$windows/bin" -maxdepth 1 -type f \( -name '*.exe' -o -name '*.com' -o -name '*.dll' \) \
    -exec cp {} "$files/" \;
  cp "$build"/release/{walruses-intro.nfo,file_id.diz,walruses-intro.png} "$files/"
  cp -R "$windows/licences/." "$files/licences/"
  cp packaging/copyright "$files/licences/walruses-intro.txt"
  # Every file dated the release's day, as an archive's listing shows it, in
  # a fixed order: the same build gives the same zip.
  export TZ=UTC
  find "$files" -exec touch -d "$release_date 12:00:00" {} +
  (cd "$files" &&
    { printf '%s\n' walruses-intro.exe
      [ ! -f walruses-intro.com ] || printf '%s\n' walruses-intro.com
      printf '%s\n' intro-record.exe hsc-render.exe
      find . -maxdepth 1 \( -name '*.exe' -o -name '*.com' -o -name '*.dll' \) -printf '%f\n' | LC_ALL=C sort |
        grep -v -x -E 'walruses-intro.(exe|com)|intro-record.exe|hsc-render.exe' || true
      printf '%s\n' walruses-intro.nfo file_id.diz walruses-intro.png licences/
      find licences -type f | LC_ALL=C sort; } | zip -X -9 -q "$out/$zip_file" -@)
}

# Each part stops at its first failing command (which bash allows only where
# the call is not itself tested, as `step ... || ...` would).
part() {
  set -e
  "$@"
}
failed=0
for part in page:web_page package:debian_package video:video zip:windows_zip; do
  set +e
  step "release ${part%%:*}" part "${part#*:}"
  status=$?
  set -e
  [ "$status" -eq 0 ] || [ "$status" -eq "$step_skip" ] || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "release: not gathered, as a part above failed; $dist is as it was"
  exit 1
fi
if [ -e "$dist" ]; then mv -T "$dist" "$work/before"; fi
mv -T "$out" "$dist"
echo "release: gathered in $dist"
