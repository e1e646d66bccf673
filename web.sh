#!/usr/bin/env bash
# Installs what is missing, builds the web page into build/web/ (index.html at
# its top) and serves it on 127.0.0.1 only, printing the address.
#   ./web.sh [--build]    --build: only build
#   WEB_PORT=8070         the port to serve on (0 picks a free one)
set -euo pipefail
cd "$(dirname "$0")"
only_build=0
case "${1:-}" in
  --build) only_build=1 ;;
  "") ;;
  *) echo "usage: ./web.sh [--build]" >&2; exit 2 ;;
esac
bash scripts/install-packages.sh web
bash scripts/build.sh web >&2
if [ "$only_build" -eq 1 ]; then
  echo "The page is in $PWD/build/web/ (open it through a web server, not as a file)."
  exit 0
fi
echo "Serving build/web/ on 127.0.0.1; stop with Ctrl+C." >&2
exec node scripts/serve-web.js build/web "${WEB_PORT:-8070}"
