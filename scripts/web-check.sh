#!/usr/bin/env bash
# The browser build in headless chromium (web/check.mjs): loading bar, first
# frame, shaders, sound, storage across a reload, devicePixelRatio, resize,
# both views, touch tap, drag and pinch, mouse drag, wheel and keyboard.
# Needs build/web (scripts/web.sh); installs web/'s one npm package on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/web/index.html ]] || { echo "web-check: build/web is missing: run scripts/web.sh --no-serve" >&2; exit 2; }
[[ -d web/node_modules/puppeteer-core ]] || (cd web && npm ci --no-audit --no-fund)
port=${PORT:-8766}
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break
  sleep 0.1
done
out=$(mktemp -d)
node web/check.mjs "http://127.0.0.1:$port/index.html" "$out"
echo "web-check: screenshots in $out"
