#!/usr/bin/env bash
# Runs a Windows program under Wine: ctest's emulator for the Windows build, and the way the
# Windows tests start the program.
#   tests/windows/wine-run.sh [--dll-folder FOLDER]... PROGRAM.exe [ARGS...]
# The prefix is $WINEPREFIX, else the shared one of wine-prefix.sh. Each --dll-folder (Qt's
# bin/ for the tests in the build tree) goes on Wine's PATH with MinGW-w64's runtime; the
# program folder of an installed Quarnel needs neither. The exit code is the program's (-1
# reads 255). Every Wine process of the prefix is ended afterwards: one left running keeps
# the caller's output open, and ctest or ninja would wait for it for ever.
set -euo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
folders=()
while [ "${1:-}" = --dll-folder ]; do
    folders+=("$2")
    shift 2
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [--dll-folder FOLDER]... PROGRAM.exe [ARGS...]" >&2
    exit 2
fi
export WINEPREFIX=${WINEPREFIX:-$("$here/wine-prefix.sh")}
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Qt for Windows has the windows platform plugin alone, drawing on the X server Wine uses,
# whatever a test or wrapper asks for (offscreen, xcb).
export QT_QPA_PLATFORM=windows

if [ ${#folders[@]} -gt 0 ]; then
    for runtime in libstdc++-6.dll libwinpthread-1.dll; do
        folders+=("$(dirname "$(readlink -f "$(x86_64-w64-mingw32-g++-posix -print-file-name="$runtime")")")")
    done
    path=
    for folder in "${folders[@]}"; do
        folder=$(readlink -f "$folder")
        path+="${path:+;}Z:${folder//\//\\}"
    done
    export WINEPATH=$path
fi

# Wine's own services start with its first program; started here, with no output to inherit,
# none of them can hold the caller's.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit "$status"
