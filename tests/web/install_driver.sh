#!/usr/bin/env bash
# Installs the page's test driver from npm into a folder of the build tree, at
# the versions the lock file there names. Where npm cannot reach its registry
# it says which download failed and what to check.
#   install_driver.sh FOLDER
set -uo pipefail
folder=$1
log=$folder/npm-ci.log
# npm keeps its downloads in the home folder; where that cannot be written
# (a read-only home, or none), they are kept beside the driver instead of
# failing the install.
if [ -z "${npm_config_cache:-}" ] && ! { mkdir -p "${HOME:-/nonexistent}/.npm" && [ -w "$HOME/.npm" ]; } 2>/dev/null; then
  export npm_config_cache=$folder/npm-cache
fi
npm ci --no-audit --no-fund --prefix "$folder" >"$log" 2>&1
status=$?
[ "$status" -ne 0 ] || exit 0
tail -n 20 "$log"
registry=$(npm config get registry 2>/dev/null || echo "the npm registry")
if grep -q -E 'E(CONNREFUSED|NOTFOUND|AI_AGAIN|TIMEDOUT|CONNRESET|HOSTUNREACH|NETUNREACH)|network|request to .* failed' "$log"; then
  echo "failed: could not download the web page's test driver (puppeteer-core, as tests/web/package-lock.json names it) from $registry: check the network connection, any proxy (npm config get proxy) and npm_config_registry"
else
  echo "failed: npm ci of the web page's test driver ended with status $status (log: $log)"
fi
exit 1
