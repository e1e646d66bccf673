#!/usr/bin/env bash
# With the npm registry out of reach, installing the web page's test driver
# says which download failed and what to check, in its last line.
source "$(dirname "$0")/common.sh"
# With npm's cache named, and with a home npm cannot write its cache into
# (one it cannot write at all, even as root), where the download is still
# what fails.
while read -r case setting; do
  mkdir "$work/$case"
  cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$work/$case/"
  status=0
  output=$(env $setting npm_config_registry=http://127.0.0.1:9/ npm_config_fetch_retries=0 \
    timeout 60 bash "$source_dir/tests/web/install_driver.sh" "$work/$case" 2>&1) || status=$?
  [ "$status" -ne 0 ] || fail "$case: exit status 0 with no registry"
  last=$(printf '%s\n' "$output" | tail -n 1)
  [[ $last == "failed: could not download the web page's test driver"*"from http://127.0.0.1:9/: check the network"* ]] ||
    fail "$case: the last line does not say what failed: $last"
done <<CASES
cache-named npm_config_cache=$work/cache
home-unwritable HOME=/proc/self
CASES
