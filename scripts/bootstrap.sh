#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  cmake g++ pkg-config ninja-build
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libsdl2-dev libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libspng-dev libturbojpeg0-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth
  nlohmann-json3-dev libtinygltf-dev libcli11-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "bootstrap: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
