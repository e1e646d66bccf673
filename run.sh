#!/usr/bin/env bash
# Installs what is missing, builds, and runs the show in a window.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-packages.sh
bash scripts/build.sh
exec build/bin/intro
