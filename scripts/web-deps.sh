#!/usr/bin/env bash
# Builds the libraries the web build links that Debian ships for no wasm
# target: SDL2, zlib, libspng and FreeType, from Debian's own source packages,
# into build/web-deps/prefix; and glibc's float sin and cos (see build_glibc). Each is rebuilt only when its source version changes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build/web-deps"
prefix="$root/prefix"
apt_dir="$root/apt"
src_dir="$root/src"
jobs=$(nproc)
mkdir -p "$prefix/lib" "$prefix/include" "$apt_dir/parts" "$apt_dir/lists/partial" "$src_dir" "$root/stamps"

# The machine has no deb-src line: a private source list, made from the
# system's own one, leaves the system's apt set-up alone.
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/debian.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/parts/debian.list"
fi
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists")
if [[ ! -f "$apt_dir/updated" ]]; then
  apt-get "${apt_opts[@]}" update -qq
  touch "$apt_dir/updated"
fi

source_version() { apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ {print $2; exit}'; }

# Unpacks source package $1 and prints its folder.
unpack() {
  local pkg=$1 version=$2 dir
  dir="$src_dir/$pkg-$version"
  if [[ $pkg == glibc ]]; then
    # Only a few files of the upstream tarball are wanted.
    dir="$src_dir/glibc-${version%%-*}"
    if [[ ! -d "$dir" ]]; then
      (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only --tar-only -qq "glibc=$version" >/dev/null &&
        tar -xJf "glibc_${version%%-*}.orig.tar.xz" "glibc-${version%%-*}/sysdeps/ieee754/flt-32" \
          "glibc-${version%%-*}/COPYING.LIB")
    fi
    echo "$dir"
    return
  fi
  if [[ ! -d "$dir" ]]; then
    (cd "$src_dir" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null &&
      dpkg-source -x --no-check "$(ls "${pkg}_${version#*:}.dsc")" "$dir" >/dev/null)
  fi
  echo "$dir"
}

# Runs build_$1 unless the stamp says this version is built.
build() {
  local pkg=$1 version stamp
  # The recipe is part of the key: changing how a library is built rebuilds it.
  version="$(source_version "$pkg") $(declare -f "build_$pkg" | sha1sum | cut -c1-12)"
  stamp="$root/stamps/$pkg"
  if [[ -f "$stamp" && "$(cat "$stamp")" == "$version" ]]; then
    echo "web-deps: $pkg $version is built"
    return
  fi
  echo "web-deps: building $pkg $version"
  "build_$pkg" "$(unpack "$pkg" "${version% *}")"
  echo "$version" >"$stamp"
}

build_libsdl2() {
  rm -rf "$root/b-sdl2"
  emcmake cmake -S "$1" -B "$root/b-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >"$root/sdl2.log"
  cmake --build "$root/b-sdl2" -j"$jobs" >>"$root/sdl2.log"
  cmake --install "$root/b-sdl2" >>"$root/sdl2.log"
}

# zlib's CMakeLists names win32/zlib1.rc, which Debian's tarball leaves out:
# the sources are compiled directly.
build_zlib() {
  local out="$root/b-zlib" f
  rm -rf "$out" && mkdir -p "$out"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$1/$f.c" -o "$out/$f.o"
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "$out"/*.o
  cp "$1/zlib.h" "$1/zconf.h" "$prefix/include/"
}

# libspng is one file; its CMake wants a zlib target of its own.
build_libspng() {
  local out="$root/b-spng"
  rm -rf "$out" && mkdir -p "$out"
  emcc -O2 -I"$prefix/include" -c "$1/spng/spng.c" -o "$out/spng.o"
  rm -f "$prefix/lib/libspng.a"
  emar rcs "$prefix/lib/libspng.a" "$out/spng.o"
  cp "$1/spng/spng.h" "$prefix/include/"
}

# With our zlib: on its own, FreeType compiles in a copy whose symbols clash with it.
build_freetype() {
  rm -rf "$root/b-freetype"
  emcmake cmake -S "$1" -B "$root/b-freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" >"$root/freetype.log"
  cmake --build "$root/b-freetype" -j"$jobs" >>"$root/freetype.log"
  cmake --install "$root/b-freetype" >>"$root/freetype.log"
}

# musl's sinf and cosf (emscripten's libc) round differently from glibc's in
# about 1 of 40 arguments, and the game's rotations go through them: with
# glibc's own code the web build plays frame for frame as the desktop does.
build_glibc() {
  local flt="$1/sysdeps/ieee754/flt-32" out="$root/b-glibc" f
  rm -rf "$out" && mkdir -p "$out"
  for f in s_sinf s_cosf s_sincosf_data; do
    emcc -O2 -DSINF=sinf -DCOSF=cosf -include "$PWD/compat/glibc-libm/math_private.h" -I"$PWD/compat/glibc-libm" \
      -I"$flt" -c "$flt/$f.c" -o "$out/$f.o"
  done
  emcc -O2 -c compat/glibc-libm/math_invalidf.c -o "$out/math_invalidf.o"
  rm -f "$prefix/lib/libglibc-sincosf.a"
  emar rcs "$prefix/lib/libglibc-sincosf.a" "$out"/*.o
  mkdir -p "$prefix/share/doc/glibc" && cp "$1/COPYING.LIB" "$prefix/share/doc/glibc/"
}

build zlib
build glibc
build libspng
build freetype
build libsdl2
