#!/usr/bin/env bash
# Installs the Debian packages that are missing, through apt-get: as root, or
# through sudo as a user who may use it. A user without sudo gets one line
# with the command to run as root, and exit status 2. apt's output goes to
# build/logs/packages.log, shown only if apt fails.
#   install-packages.sh show     what building and running the show needs
#   install-packages.sh package  that, and what building the Debian package needs
#   install-packages.sh web      what building and serving the web page needs
#   install-packages.sh windows  what building the Windows programs and running them under wine needs
#   install-packages.sh all      all of it, and what the tests, benchmarks and package checks need (the default)
set -euo pipefail
source "$(dirname "$0")/steps.sh"
what=${1:-all}

# The compiler and build tools and the libraries the programs link: every
# build configures the programs, the web page's too, whose converters run here.
build_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libasound2-dev libadplug-dev zlib1g-dev libpng-dev
)
# The show's, besides: ffmpeg, which records the show to a video where there
# is no display to show it on, and man, which reads the programs' manual pages.
show_packages=("${build_packages[@]}" ffmpeg man-db)
# cpack reads the programs' library dependencies with dpkg-shlibdeps
# (dpkg-dev), which tells programs from other files with file; a release
# (build.sh release) packs the Windows programs with zip.
package_packages=(dpkg-dev file zip)
# The tests and benchmarks, the sanitizer and fuzz builds, the desktop checks
# under Xvfb, the tools that check the Debian package (with the manual pages
# of a standard system, whose files it must not take over), unzip, which
# opens the release's zip, the formatter, and the browsers the web page is
# tested in: chromium, firefox-esr and WebKitGTK (its WebDriver and
# MiniBrowser), under Xvfb, with sound into a PulseAudio null sink.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
  adplay xvfb xdotool x11-utils x11-apps imagemagick sox python3-pil strace
  lintian desktop-file-utils appstream manpages unzip
  chromium firefox-esr webkit2gtk-driver pulseaudio
)

# The web page: emscripten, node to serve the page, dpkg-dev, which unpacks
# the FM emulator's source package, and console-data, whose 8x16 console
# font is the face of the page's text screen.
web_packages=(emscripten nodejs dpkg-dev console-data)

# The Windows programs: Debian's mingw-w64 cross-compiler and its zlib,
# dpkg-dev, which unpacks the source packages of SDL2, libpng and the FM
# emulator built with it, and wine, which runs them for their tests.
windows_packages=(g++-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev wine wine64)

case $what in
  show) packages=("${show_packages[@]}") ;;
  package) packages=("${show_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${build_packages[@]}" "${web_packages[@]}") ;;
  windows) packages=("${build_packages[@]}" "${windows_packages[@]}") ;;
  all) packages=("${show_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" "${web_packages[@]}"
                 "${windows_packages[@]}") ;;
  *) echo "usage: install-packages.sh [show|package|web|windows|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  [[ " ${missing[*]} " != *" $p "* ]] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The web page's test driver comes from npm; some node packagings bring npm along.
if [ "$what" = all ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
if [ ${#missing[@]} -eq 0 ]; then
  echo "packages: all installed"
  step_record packages passed "all installed"
  exit 0
fi

# Without root, sudo may do it; if it cannot, say what root must run.
as_root=()
refuse() {
  local line="these packages are missing: ${missing[*]}; $1, so as root run: apt-get update && apt-get install -y ${missing[*]}"
  echo "install-packages: $line" >&2
  step_record packages failed "$line"
  exit 2
}
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || refuse "installing them needs root and sudo is not installed"
  if [ -t 0 ]; then
    sudo -v || refuse "installing them needs root and sudo refused"
  else
    sudo -n true 2>/dev/null || refuse "installing them needs root and sudo refused without a terminal to ask on"
  fi
  as_root=(sudo)
fi

# What to check when apt fails: the download it could not make, or the
# packages its archives do not have.
apt_failure() {
  local log=$1 url package source_list source_parts
  eval "$(apt-config shell source_list Dir::Etc::sourcelist/f source_parts Dir::Etc::sourceparts/d)"
  local sources="${source_list:-/etc/apt/sources.list} and ${source_parts:-/etc/apt/sources.list.d/}"
  url=$(sed -n -E 's/.*Failed to fetch +([a-z]+:[^ ]+).*/\1/p' "$log" | head -n 1)
  [ -n "$url" ] || url=$(sed -n -E 's/^Err:[0-9]+ +([a-z]+:[^ ]+).*/\1/p' "$log" | head -n 1)
  package=$(sed -n -E "s/^E: (Unable to locate package |Package '?)([^ ']+).*/\2/p" "$log" | head -n 1)
  if [ -n "$url" ]; then
    echo "failed: apt-get could not download $url: check the network connection (and any proxy) and the archives named in $sources"
  elif [ -n "$package" ]; then
    echo "failed: apt-get found no package $package: check that $sources name a Debian archive"
  else
    echo "failed: apt-get install ${missing[*]} failed"
  fi
}

install() {
  local output=$step_log_dir/packages.apt.txt status
  echo "installing: ${missing[*]}"
  { "${as_root[@]}" apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"; } 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || apt_failure "$output"
  rm -f "$output"
  return "$status"
}
step packages install
