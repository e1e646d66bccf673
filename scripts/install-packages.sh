#!/usr/bin/env bash
# Installs the Debian packages that are missing, through apt-get (and sudo when
# not root).
#   install-packages.sh show  what building and running the show needs
#   install-packages.sh web   that, and what building the web page needs
#   install-packages.sh all   all of it, and what the tests, benchmarks and package checks need (the default)
set -euo pipefail
what=${1:-all}

# The compiler and build tools, the libraries the programs link, and ffmpeg,
# which records the show to a video where there is no display to show it on.
show_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libasound2-dev libadplug-dev zlib1g-dev libpng-dev
  ffmpeg
)
# The tests and benchmarks, the sanitizer and fuzz builds, the desktop checks
# under Xvfb, the tools that check the Debian package, and the formatter.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
  adplay xvfb xdotool x11-utils x11-apps imagemagick sox python3-pil strace
  dpkg-dev lintian desktop-file-utils appstream man-db
)

# The web page: emscripten, node to serve the page and drive its tests in
# chromium, and dpkg-dev, which unpacks the FM emulator's source package.
web_packages=(emscripten nodejs chromium dpkg-dev)

case $what in
  show) packages=("${show_packages[@]}") ;;
  web) packages=("${show_packages[@]}" "${web_packages[@]}") ;;
  all) packages=("${show_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *) echo "usage: install-packages.sh [show|web|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The web page's test driver comes from npm; some node packagings bring npm along.
if [ "$what" = all ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"
