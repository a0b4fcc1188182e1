#!/usr/bin/env bash
# Runs a command, a Windows test under Wine, in a Wine prefix of its own whose xaudio2_9.dll is
# RECORDER_DLL (xaudio2_recorder.cpp), taken by Wine before its own. QUARNEL_XAUDIO2_LOG names
# the stand-in's log for the command, as a Windows path; it is printed if the command fails.
# The prefix is a copy of $WINEPREFIX, else of the shared one (tests/windows/wine-prefix.sh),
# and is deleted afterwards. Exits with the command's status.
#
#   tests/sound/with-xaudio2-recorder.sh RECORDER_DLL COMMAND [ARGS...]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 RECORDER_DLL COMMAND [ARGS...]" >&2
    exit 2
fi
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
recorder=$(readlink -f "$1")
shift

prefix=${WINEPREFIX:-$("$here/../windows/wine-prefix.sh")}
scratch=$(mktemp -d)
trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

# Only the system folder is looked in for XAudio2: the stand-in replaces Wine's there, in a
# prefix no other test uses.
cp -a "$prefix" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix
cp "$recorder" "$WINEPREFIX/drive_c/windows/system32/xaudio2_9.dll"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};xaudio2_9=n"
: >"$scratch/xaudio2.log"
export QUARNEL_XAUDIO2_LOG="Z:${scratch//\//\\}\\xaudio2.log"

status=0
"$@" || status=$?
# A test that crashed on a call of the stand-in's says nothing of what it recorded.
if [ "$status" -ne 0 ]; then
    echo "xaudio2_9.dll stand-in recorded:" >&2
    sed 's/^/  /' "$scratch/xaudio2.log" >&2
fi
exit "$status"
