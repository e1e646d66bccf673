#!/usr/bin/env bash
# Configures and builds into build/ (extra arguments go to cmake).
#   build.sh show  only the show, without the tests and benchmarks
#   build.sh all   everything (the default)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
[ $# -eq 0 ] || shift
case $what in
  show)
    cmake -S . -B build -G Ninja -DINTRO_TESTS=OFF -DINTRO_BENCHMARKS=OFF "$@" >/dev/null
    cmake --build build --target intro_program ;;
  all)
    cmake -S . -B build -G Ninja -DINTRO_TESTS=ON -DINTRO_BENCHMARKS=ON "$@" >/dev/null
    cmake --build build ;;
  *) echo "usage: build.sh [show|all] [cmake arguments]" >&2; exit 2 ;;
esac
