#!/usr/bin/env bash
# Measures the web page's budgets in Debian's chromium: the page's size
# gzip-compressed, the retrace rate and lateness over 60 s, the first frame
# after the start gesture (warm and cold loads), and the page's CPU next to a
# bare canvas page with the chip, side by side, three times.
# Usage: bench/web/run.sh [build directory, default build]   (about 5 minutes;
# WEB_BENCH_SECONDS=30 measures 30 s windows, WEB_BENCH_RUNS=N the CPU N times)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/web/index.html" ] || { echo "run.sh: no page in $build/web (./web.sh --build)" >&2; exit 2; }
driver=$build/tests/web/driver
# The tests' driver, installed as their fixture installs it.
if [ ! -d "$driver/node_modules/puppeteer-core" ]; then
  bash tests/web/install_driver.sh "$driver" >&2 || exit 2
fi
NODE_PATH=$driver/node_modules exec node bench/web/web_budgets.js "$build/web" "$build/bin/intro-record"
