#!/usr/bin/env bash
# Measures the web page's budgets in Debian's chromium: the page's size
# gzip-compressed, the retrace rate and lateness over 60 s, the first frame
# after the start gesture, and the page's CPU next to a bare canvas page.
# Usage: bench/web/run.sh [build directory, default build]   (about 4 minutes)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/web/index.html" ] || { echo "run.sh: no page in $build/web (./web.sh --build)" >&2; exit 2; }
driver=$build/tests/web/driver
if [ ! -d "$driver/node_modules/puppeteer-core" ]; then
  npm ci --no-audit --no-fund --prefix "$driver" >/dev/null
fi
NODE_PATH=$driver/node_modules exec node bench/web/web_budgets.js "$build/web" "$build/bin/intro-record"
