#!/usr/bin/env bash
# Prints the Wine prefix the Windows tests run in, making it first if there is none: a 64-bit
# Windows 10 (a new prefix says Windows 7), made once per machine and Wine version in
#   ${XDG_CACHE_HOME:-$HOME/.cache}/quarnel/wine-<version>-win10
# under a temporary name, renamed when whole. No Mono or Gecko: nothing asks to download them.
set -euo pipefail

# "wine-8.0 (Debian 8.0~repack-4)" becomes wine-8.0-Debian-8.0-repack-4.
version=$(wine --version 2>/dev/null | tr -cs 'A-Za-z0-9.' '-')
version=${version%-}
# The user's own home, also inside a wrapper that gives a test a home of its own.
cache=${XDG_CACHE_HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)/.cache}/quarnel
prefix=$cache/$version-win10
if [ -f "$prefix/system.reg" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"
made=$(mktemp -d "$prefix.tmp-XXXXXX")
trap 'WINEPREFIX="$made" wineserver -k 2>/dev/null || true; rm -rf "$made"' EXIT
export WINEPREFIX=$made WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine wants the prefix's folder to be new or its own.
rmdir "$made"
{
    wineboot --init
    winecfg -v win10
    wineserver --wait
} </dev/null >/dev/null 2>&1
mv -T "$made" "$prefix" 2>/dev/null || [ -f "$prefix/system.reg" ]
echo "$prefix"
