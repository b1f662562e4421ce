#!/usr/bin/env bash
# The web build, from a clean clone: Debian's emscripten and chromium, the
# wasm libraries (scripts/web-deps.sh, cached under build/web-deps), then the
# `web` preset into build/web. Serves build/web on 127.0.0.1 at the end,
# unless --no-serve is given.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
[[ "${1:-}" == "--no-serve" ]] && serve=0

packages=(emscripten chromium fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "web: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source scripts/web-env.sh
# The checks' one npm package (puppeteer-core, pinned by web/package-lock.json).
if [[ ! -d web/node_modules/puppeteer-core || web/package-lock.json -nt web/node_modules ]]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
scripts/web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"

if ((serve)); then
  port=${PORT:-8765}
  echo "web: http://127.0.0.1:$port/index.html"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
fi
