# Sourced by the scripts that open the browser build in headless chromium:
# checks build/web is there, installs web/'s one npm package on first use, and
# serves build/web on 127.0.0.1:$port until the script ends.
# Needs `name` (for messages) and `port` set.
[[ -f build/web/index.html ]] || { echo "$name: build/web is missing: run scripts/web.sh --no-serve" >&2; exit 2; }
[[ -d web/node_modules/puppeteer-core ]] || (cd web && npm ci --no-audit --no-fund)
python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break
  sleep 0.1
done
