#!/usr/bin/env bash
# Quarnel for 64-bit Windows, cross-built on Debian with MinGW-w64 (./dev windows):
#   build/windows/             the build tree (CMake preset "windows"), tests included
#   build/windows/program/     the program folder: quarnel.exe, SkinH_EL.dll and every DLL
#                              the program needs beside it
#   build/windows/quarnel-<version>-setup.exe        the installer (NSIS)
#   build/windows/quarnel-<version>-windows-x64.zip  the same folder, portable
# Qt and liblzma for Windows come from the cache that build-qt.sh and build-xz.sh fill; the
# first run on a machine builds them (the README says how long), later runs reuse them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

QUARNEL_WINDOWS_QT=$(scripts/windows/build-qt.sh | tail -n 1)
QUARNEL_WINDOWS_LZMA=$(scripts/windows/build-xz.sh | tail -n 1)
export QUARNEL_WINDOWS_QT QUARNEL_WINDOWS_LZMA

build=build/windows
cmake --preset windows >/dev/null
cmake --build --preset windows

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
home_page=$(sed -n 's/^QUARNEL_HOME_PAGE:STRING=//p' "$build/CMakeCache.txt")

# Published whole: a half-made folder never stands under the name the tests and packages use.
# Stripped, and stamped with the last commit's time: --strip covers what the project builds
# alone, and Qt's and MinGW-w64's libraries come with their symbols, most of their size.
# SkinH_EL.dll stays as built: the program holds the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
program=$build/program
rm -rf "$program.tmp"
cmake --install "$build" --prefix "$program.tmp" --strip >/dev/null
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
find "$program.tmp" -name '*.dll' ! -name SkinH_EL.dll -exec "$strip" --strip-unneeded {} +
rm -rf "$program"
mv "$program.tmp" "$program"

scripts/windows/package.sh "$program" "$version" "$home_page" \
    "$build/assets/generated/program_icon.ico" "$build"
echo "program folder: $program ($(du -sh "$program" | cut -f1))"
