#!/usr/bin/env bash
# Makes the game's sounds, content/sounds/*.wav, with the small synthesiser
# in scripts/make-sounds.cpp: scripts/make-sounds.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -o "$build/make-sounds" scripts/make-sounds.cpp
mkdir -p content/sounds
"$build/make-sounds" content/sounds
