#!/usr/bin/env bash
# The browser build in headless chromium (web/check.mjs): loading bar, first
# frame, shaders, sound, storage across a reload, devicePixelRatio, resize,
# both views, touch tap, drag and pinch, mouse drag, wheel and keyboard.
# Needs build/web (scripts/web.sh); installs web/'s one npm package on first use.
set -euo pipefail
cd "$(dirname "$0")/.."
name=web-check
port=${PORT:-8766}
source scripts/web-serve.sh
out=$(mktemp -d)
node web/check.mjs "http://127.0.0.1:$port/index.html" "$out"
echo "web-check: screenshots in $out"
