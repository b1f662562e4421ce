#!/usr/bin/env bash
# The browser build's speed in headless chromium: time to first frame and
# frames per second, on the title and on the lighthouse, at 540x1170 CSS
# pixels unless sizes are given: scripts/web-bench.sh [WIDTHxHEIGHT...]
# Needs build/web (scripts/web.sh --no-serve). SECONDS_EACH sets the span.
set -euo pipefail
cd "$(dirname "$0")/.."
name=web-bench
port=${PORT:-8767}
source scripts/web-serve.sh
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(540x1170)
for size in "${sizes[@]}"; do
  for page in "index.html" "index.html?level=lighthouse"; do
    printf '%-28s ' "$page"
    node web/bench.mjs "http://127.0.0.1:$port/$page" "$size" "${SECONDS_EACH:-5}"
  done
done
