#!/usr/bin/env bash
# The node build of the program against the native one: for every level of
# content/build.json, `run --autoplay --trace` must write the same trace byte
# for byte, and `validate` the same output and status (also on broken files).
# Needs build/release (the desktop preset) and build/web (scripts/web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
native=build/release/src/app/duoscope
wasm=${WEB_BUILD:-build/web}/duoscope-node.js
for f in "$native" "$wasm"; do
  [[ -f "$f" ]] || { echo "web-test: $f is missing" >&2; exit 2; }
done
# Debian's emscripten 3.1.6 loads the .wasm with fetch whenever there is one.
node=(node --no-experimental-fetch "$wasm")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

failed=0
# Runs the command on both builds; an argument @ becomes a file of each one's own.
check() {
  local name=$1 side status
  shift
  for side in native wasm; do
    local args=("${@//@/$out/$side.file}") run=("$native")
    [[ $side == wasm ]] && run=("${node[@]}")
    status=0
    "${run[@]}" "${args[@]}" >"$out/$side.out" 2>"$out/$side.err" || status=$?
    echo "$status" >"$out/$side.status"
  done
  local same=1 part
  for part in status out err; do
    cmp -s "$out/native.$part" "$out/wasm.$part" || { same=0; echo "FAIL $name: $part differs"; diff "$out/native.$part" "$out/wasm.$part" | head -6; }
  done
  if [[ -f "$out/native.file" || -f "$out/wasm.file" ]]; then
    cmp "$out/native.file" "$out/wasm.file" || { same=0; echo "FAIL $name: the files differ"; }
  fi
  ((same)) && echo "ok   $name" || failed=1
  rm -f "$out"/*.file
}

levels=$(python3 -c 'import json; print("\n".join(json.load(open("content/build.json"))["levels"]))')
for level in $levels; do
  name=$(basename "$level" .level.json)
  check "validate $name" validate "content/$level"
  check "run --autoplay --trace $name" run "content/$level" --autoplay --trace @
done
for broken in tests/app/data/*.level.json; do
  check "validate $broken" validate "$broken"
done
check "validate of a missing file" validate content/levels/missing.level.json
((failed == 0)) && echo "web-test: the node build matches the native one"
exit "$failed"
