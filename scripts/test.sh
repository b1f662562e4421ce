#!/usr/bin/env bash
# Set-up, build and tests in one command: scripts/test.sh [preset]
# The preset is release by default; debug and asan work the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
# With no preset it is every test: the release build's, then the web build's
# (its node program against the desktop one, and the page in chromium).
preset="${1:-release}"

scripts/bootstrap.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
# Without a display the window tests would skip: give them a virtual one.
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb-run -a ctest --preset "$preset"
else
  ctest --preset "$preset"
fi

if [[ $# -eq 0 ]]; then
  scripts/web.sh --no-serve
  scripts/web-test.sh
  scripts/web-check.sh
fi
