#!/usr/bin/env bash
# Cross-builds liblzma, static, for 64-bit Windows from Debian's own source of xz-utils, with
# Debian's MinGW-w64. Kept like the Qt build (see build-qt.sh), in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/quarnel/liblzma-<version>-mingw-<hash>
# with include/lzma.h and lib/liblzma.a; built in a temporary folder, published whole.
#   scripts/windows/build-xz.sh          builds if missing; prints the folder on the last line
set -euo pipefail

triple=x86_64-w64-mingw32
script=$(readlink -f "${BASH_SOURCE[0]}")
hash=$(sha256sum "$script" | cut -c1-12)
version=$(dpkg-query -W -f='${Version}' liblzma-dev) # 5.4.1-1+deb12u2
upstream=${version%%-*}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quarnel
prefix=$cache/liblzma-$upstream-mingw-$hash

if [ -f "$prefix/lib/liblzma.a" ]; then
    echo "$prefix"
    exit 0
fi
# The deb-src line is build-qt.sh's.
apt-cache showsrc xz-utils 2>/dev/null | grep -q "^Version: $upstream" ||
    { echo "no source of xz-utils $upstream: run scripts/windows/build-qt.sh first" >&2; exit 1; }

mkdir -p "$cache"
work=$(mktemp -d "$cache/liblzma-$upstream-mingw-$hash.tmp-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -qq "xz-utils=$version" >/dev/null 2>&1 || apt-get source -qq xz-utils >/dev/null
src=$(find "$work" -maxdepth 1 -type d -name 'xz-utils-*' | head -n 1)
cat >"$work/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER /usr/bin/$triple-gcc-posix)
set(CMAKE_RC_COMPILER /usr/bin/$triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TOOLCHAIN
{
    nice -n 19 cmake -G Ninja -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    nice -n 19 cmake --build "$work/build" --target liblzma
} >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; exit 1; }
mkdir -p "$work/out/lib" "$work/out/include"
cp "$work/build/liblzma.a" "$work/out/lib/"
cp -r "$src/src/liblzma/api/lzma.h" "$src/src/liblzma/api/lzma" "$work/out/include/"
mv -T "$work/out" "$prefix" 2>/dev/null || [ -f "$prefix/lib/liblzma.a" ]
echo "$prefix"
