#!/usr/bin/env bash
# The browser build's speed in headless chromium: time to first frame and
# frames per second, on the title and on the lighthouse, at 540x1170 CSS
# pixels unless sizes are given: scripts/web-bench.sh [WIDTHxHEIGHT...]
# Needs build/web (scripts/web.sh --no-serve). SECONDS_EACH sets the span.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f build/web/index.html ]] || { echo "web-bench: build/web is missing: run scripts/web.sh --no-serve" >&2; exit 2; }
[[ -d web/node_modules/puppeteer-core ]] || (cd web && npm ci --no-audit --no-fund)
port=${PORT:-8767}
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break
  sleep 0.1
done
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(540x1170)
for size in "${sizes[@]}"; do
  for page in "index.html" "index.html?level=lighthouse"; do
    printf '%-28s ' "$page"
    node web/bench.mjs "http://127.0.0.1:$port/$page" "$size" "${SECONDS_EACH:-5}"
  done
done
