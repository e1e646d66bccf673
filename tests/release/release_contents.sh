#!/usr/bin/env bash
# A release as scripts/release.sh gathers it: the page and beside it the
# Debian package, the video and the Windows zip (where the build has the
# Windows programs); the zip's files as a BBS or Windows reader expects them,
# its .nfo and file_id.diz in code page 437 within their page sizes, and a
# licence for every part the programs contain.
# Usage: release_contents.sh BUILD_DIR RELEASE_DIR DIAL_IN_NUMBER CONTACT_ADDRESS
set -euo pipefail
build=$1 release=$2 dial_in_number=$3 contact_address=$4
source "$build/release/release-facts.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The page's downloads name the release's own files.
[ -f "$release/index.html" ] || fail "no web page in the release"
for file in "$zip_file" "$package_file" "$video_file"; do
  grep -q "<li id=\"download-[a-z]*\" hidden><a href=\"$file\"" "$release/index.html" ||
    fail "the page offers no $file"
done

deb=$release/$package_file
if [ ! -f "$deb" ]; then
  fail "no $package_file"
else
  [ "$(dpkg-deb -f "$deb" Package Version)" = "$(printf 'Package: walruses-intro\nVersion: %s' "$version")" ] ||
    fail "$package_file is not walruses-intro $version: $(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')"
fi

# The video is the whole default show: 42.9 s, pictures and sound.
video=$release/$video_file
if [ ! -f "$video" ]; then
  fail "no $video_file"
else
  streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$video" | sort | tr '\n' ' ')
  [ "$streams" = "aac h264 " ] || fail "$video_file has the streams $streams, not H.264 and AAC"
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video")
  awk -v s="$seconds" 'BEGIN { exit !(s > 42 && s < 44) }' || fail "$video_file lasts $seconds s, not the show's 42.9"
fi

# cp437_text_within FILE COLUMNS LINES: CR LF after every line and nothing
# else below 0x20 or at 0x7F, at most COLUMNS bytes (one column each in code
# page 437) a line and LINES lines (0: any).
cp437_text_within() {
  local file=$1 columns=$2 lines=$3 fault
  fault=$(LC_ALL=C awk -v columns="$columns" -v lines="$lines" '
    function bad(what) { print "line " NR " " what; faulty = 1; exit }
    !/\r$/ { bad("does not end in CR LF") }
    { sub(/\r$/, "") }
    /[\001-\037\177]/ { bad("has a control byte") }
    length($0) > columns { bad("is " length($0) " columns wide") }
    END { if (!faulty && lines > 0 && NR > lines) print NR " lines" }' "$file")
  [ -z "$fault" ] || fail "$(basename "$file"): $fault"
}

windows=$build/windows
zip=$release/$zip_file
if [ -f "$build/windows-skipped.txt" ] || [ ! -f "$windows/bin/walruses-intro.exe" ]; then
  [ ! -f "$zip" ] || fail "$zip_file without a Windows build"
  zip_skipped="no Windows build in $windows, so no zip to check (bash scripts/build.sh windows makes it)"
  [ ! -f "$build/windows-skipped.txt" ] ||
    zip_skipped="no zip to check: the Windows programs cannot be built here: $(cat "$build/windows-skipped.txt")"
elif [ ! -f "$zip" ]; then
  fail "no $zip_file, though $windows has the Windows programs"
else
  unzip -q -d "$work/zip" "$zip" || fail "$zip_file does not unpack"
  # Flat, as BBS archives are: file_id.diz at the top, where a board's upload check reads it.
  for file in walruses-intro.exe walruses-intro.com intro-record.exe hsc-render.exe walruses-intro.nfo file_id.diz \
    walruses-intro.png; do
    [ -f "$work/zip/$file" ] || fail "$zip_file has no $file"
  done
  for program in "$windows"/bin/*.{exe,com,dll}; do
    [ ! -f "$program" ] || cmp -s "$program" "$work/zip/$(basename "$program")" ||
      fail "$zip_file's $(basename "$program") is not the Windows build's"
  done
  unexpected=$(cd "$work/zip" && find . -mindepth 1 -maxdepth 1 ! -name '*.exe' ! -name '*.com' ! -name '*.dll' \
    ! -name walruses-intro.nfo ! -name file_id.diz ! -name walruses-intro.png ! -name licences)
  [ -z "$unexpected" ] || fail "$zip_file has more at its top: $unexpected"
  png_size=$(od -An -tu1 -j16 -N8 "$work/zip/walruses-intro.png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
  [ "$png_size" = 1600x1200 ] || fail "the screenshot is $png_size, not the screen at 4:3"

  nfo=$work/zip/walruses-intro.nfo
  cp437_text_within "$nfo" 80 0
  cp437_text_within "$work/zip/file_id.diz" 45 10
  for value in "$dial_in_number" "$contact_address" "$version"; do
    grep -q -F -- "$value" "$nfo" || fail "the .nfo does not say $value"
  done
  # Its list of the files names every one the zip holds at its top.
  for file in "$work"/zip/*; do
    name=$(basename "$file")
    [ ! -d "$file" ] || name="$name\\"
    grep -q -F -- " $name " "$nfo" || fail "the .nfo's files do not name $name"
  done

  # Every licence the Windows build has, and one for every part the programs
  # hold: each part's words in some licence beside them. A part is held where
  # the programs carry its mark, or always.
  for licence in "$windows"/licences/*; do
    [ -e "$licence" ] || continue
    cmp -s "$licence" "$work/zip/licences/$(basename "$licence")" || fail "$zip_file lacks the licence $(basename "$licence")"
  done
  programs=()
  for program in "$work"/zip/*.{exe,com,dll}; do [ ! -f "$program" ] || programs+=("$program"); done
  while IFS='|' read -r part mark words; do
    if [ "$mark" != always ] && ! grep -q -a -F -- "$mark" "${programs[@]}"; then continue; fi
    grep -r -q -i -F -- "$words" "$work/zip/licences" || fail "$zip_file has no licence of $part (\"$words\")"
  done <<'PARTS'
the intro's own code|always|The Walruses
the FM emulator|always|GNU Lesser General Public License
SDL 2|SDL_VIDEODRIVER|Sam Lantinga
zlib|Jean-loup Gailly|Jean-loup Gailly
libpng|libpng version|PNG Reference Library
the mingw-w64 runtime|Mingw-w64 runtime failure|mingw-w64
the mingw-w64 threads|winpthreads/src|Files: mingw-w64-libraries/winpthreads/*
the C++ library|basic_string::_M_create|GCC RUNTIME LIBRARY EXCEPTION
PARTS
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
if [ -n "${zip_skipped:-}" ]; then
  echo "skipped: $zip_skipped"
  exit 77
fi
echo "the release is whole"
