#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-packages.sh all
bash scripts/build.sh all
ctest --test-dir build --output-on-failure -j "$(nproc)" --label-exclude 'desktop|live'
# The desktop programs under Xvfb and the live web page measure real time, so
# they run one at a time.
ctest --test-dir build --output-on-failure --label-regex 'desktop|live'
# The sanitizer build and the fuzzers, where they exist.
if [ -f scripts/sanitize-and-fuzz.sh ]; then bash scripts/sanitize-and-fuzz.sh; fi
