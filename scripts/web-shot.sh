#!/usr/bin/env bash
# Opens the browser build in headless chromium (software WebGL2) and writes a
# screenshot: scripts/web-shot.sh [URL] [OUT.png]. Serve build/web first
# (scripts/web.sh does). The window stays at most 500x1083: SwiftShader shows
# far fewer frames above that.
set -euo pipefail
url=${1:-http://127.0.0.1:8765/index.html}
shot=${2:-build/web/shot.png}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader
  --disable-background-networking --disable-component-update --disable-sync --no-first-run
  --user-data-dir="$profile" --window-size=500,1083 --enable-logging=stderr --v=0)
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)  # chromium's sandbox refuses root
# Virtual time by default (repeatable pictures); BUDGET_MS=0 waits in real time instead.
if [[ "${BUDGET_MS:-8000}" == 0 ]]; then flags+=(--timeout="${WAIT_MS:-8000}"); else flags+=(--virtual-time-budget="${BUDGET_MS:-8000}"); fi
chromium "${flags[@]}" --screenshot="$shot" "$url" 2>&1 |
  grep -o '"duoscope: [^"]*"\|"found [^"]*"\|Uncaught.*' || true
echo "web-shot: $shot"
