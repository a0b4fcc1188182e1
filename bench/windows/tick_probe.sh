#!/usr/bin/env bash
# The Windows tick's candidates under Wine: tick_probe.exe plays the tick on its schedule
# through each API into a private PulseAudio server's null sink, parec records the sink's
# monitor, and tests/windows/tick_fit finds the ticks in the recording.
#   bench/windows/tick_probe.sh TICK.wav
# (the tick: build/<preset>/assets/generated/tick.wav). Needs the MinGW-w64, Wine and
# PulseAudio packages of scripts/debian-packages.txt and scripts/windows/debian-packages.txt.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tick=$(readlink -f "$1")

if [ -z "${QUARNEL_NULL_SINK:-}" ]; then
    export WINEPREFIX=${WINEPREFIX:-$("$root/tests/windows/wine-prefix.sh")}
    exec "$root/tests/audio/with-pulseaudio.sh" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -o "$work/tick_probe.exe" \
    "$root/bench/windows/tick_probe.cpp" -lxaudio2_8 -lwinmm -lole32
g++ -std=c++20 -O2 -I"$root/tests/support" -o "$work/tick_fit" \
    "$root/tests/windows/tick_fit.cpp" "$root/tests/support/tick_recording.cpp"

for api in xaudio2 waveout; do
    echo "== $api"
    parec --device="$QUARNEL_NULL_SINK.monitor" --format=s16le --rate=22050 --channels=1 --raw \
        >"$work/$api.raw" &
    recorder=$!
    sleep 0.5
    "$root/tests/windows/wine-run.sh" "$work/tick_probe.exe" "$api" "$tick" | tr -d '\r' |
        tee "$work/$api.log"
    kill "$recorder"
    wait "$recorder" 2>/dev/null || true
    # Each tick looked for where it was played, relative to the first.
    mapfile -t played < <(sed -n 's/^play at \([0-9.]*\) ms: started$/\1/p' "$work/$api.log")
    "$work/tick_fit" "$tick" "$work/$api.raw" "${played[@]}"
done
