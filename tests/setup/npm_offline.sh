#!/usr/bin/env bash
# With the npm registry out of reach, installing the web page's test driver
# says which download failed and what to check, in its last line.
source "$(dirname "$0")/common.sh"
command -v npm >/dev/null 2>&1 || { echo "skipped: not found on PATH: npm"; exit 77; }
cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$work/"
status=0
output=$(npm_config_registry=http://127.0.0.1:9/ npm_config_cache=$work/cache npm_config_fetch_retries=0 \
  bash "$source_dir/tests/web/install_driver.sh" "$work" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "exit status 0 with no registry"
last=$(printf '%s\n' "$output" | tail -n 1)
[[ $last == "failed: could not download the web page's test driver"*"from http://127.0.0.1:9/: check the network"* ]] ||
  fail "the last line does not say what failed: $last"
