#!/usr/bin/env bash
# Set-up, build and the demo in one command: scripts/play.sh
# Plays in a window when a display is available; otherwise plays headless
# with --autoplay, writes demo.png and prints the summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
cmake --preset release
cmake --build --preset release --target duoscope
program=build/release/src/app/duoscope

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program" play "$@"
fi
echo "play: no display; playing headless with --autoplay"
exec "$program" run --autoplay --screenshot demo.png "$@"
