#!/usr/bin/env bash
# Builds Quarnel and the toolkit's floor (a bare Qt Widgets window with one label) in release
# mode and measures both side by side on Xvfb with openbox and a PulseAudio null sink:
#   - start: process start to the first window mapped by the window manager;
#   - resident memory 5 s after start;
#   - CPU over 60 s: Quarnel drilling at "每题2秒" with its banner animating, the floor idle,
#     and beside Quarnel's drill its CPU peer over the same 60 s: the floor with the build's
#     banner playing in a QLabel through a QMovie stretched to 443 x 61, and one label that a
#     2-second precise timer repaints;
#   - Quarnel's tick period error over 30 ticks and the delay from each problem on the screen
#     to its tick in the sound server (the floor has no ticks);
#   - for comparison, Quarnel's start once more with a home page launcher that does nothing;
#   - then the tick's delay once more under PipeWire (tests/audio/with-pipewire.sh).
# Every figure is the median of BENCH_RUNS runs (default 5) with min and max; the runs of the
# two programs alternate, so noise from other work on the machine falls on both alike.
#
#   bench/run.sh            # prints the table, leaves every run's raw figures in build/release/bench-results
#
# BENCH_RUNS and BENCH_DRILL_SECONDS (default 60) change the number and length of the runs,
# BENCH_PIPEWIRE_RUNS (default 3) the number of drills under PipeWire.
# Needs what the end-to-end and audio tests need, plus libxcb-damage0-dev.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build/release
results=$build/bench-results
runs=${BENCH_RUNS:-5}
drill_seconds=${BENCH_DRILL_SECONDS:-60}

# 分组框_20以内分开关 lies at 8, 256 in the window's client area; inside it 组合框_时间 at
# 201, 24 (98 x 20), 按钮_20以内分 at 309, 24 (60 x 31) and the counter 标签_出题数量 at
# 112, 64 (56 x 24).
pace_combo="258 290"
start_button="347 295"
counter_region="120,320,56,24"

# One run's measuring, inside map_probe (BENCH_PID is the program); further arguments go to
# problem_probe. bench/soak.sh uses it too.
drill() {
    local kind=$1 log=$2 wid
    shift 2
    if [ "$kind" = floor ]; then
        exec "$build/bin/problem_probe" --pid "$BENCH_PID" --seconds "$drill_seconds" \
            --pulse-pid "$QUARNEL_PULSE_PID" --log "$log" "$@"
    fi
    wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$BENCH_PID" --name '^Quarnel$' |
        head -n1)
    [ -n "$wid" ] || { echo "run.sh: no window named Quarnel" >&2; exit 1; }
    # Drop the pace list down and take its first item, 每题2秒.
    xdotool mousemove --window "$wid" $pace_combo click 1
    sleep 0.5
    xdotool key Home Return
    # The CPU peer runs beside the drill, measured over the same interval.
    "$build/bin/floor_window" --repaint-every 2000 --banner "$build/assets/generated/banner.gif" &
    local peer=$!
    sleep 0.5
    local status=0
    "$build/bin/problem_probe" --pid "$BENCH_PID" --seconds "$drill_seconds" \
        --window "$wid" --region "$counter_region" --period-ms 2000 \
        --source "$QUARNEL_NULL_SINK.monitor" --tick "$build/assets/generated/tick.wav" \
        --click "xdotool mousemove --window $wid $start_button click 1" \
        --pulse-pid "$QUARNEL_PULSE_PID" --peer-pid "$peer" --log "$log" "$@" || status=$?
    kill "$peer" 2>/dev/null || true
    wait "$peer" 2>/dev/null || true
    return "$status"
}

# Before each start: the run before it ends with its recorder, its program and its sound
# streams going away, and that work should fall on no start.
settle() {
    sleep 2
}

# A start that is not measured: it warms the file cache, and the measured start after it
# follows the same kind of work as the others.
unmeasured_start() {
    "$build/bin/map_probe" --settle 2 -- "$build/bin/$1" >/dev/null
}

# All runs, inside one X server and one sound server.
measure() {
    rm -rf "$results"
    mkdir -p "$results"
    local program i kind
    # Once each unmeasured, so that both start from a warm file cache (and Quarnel has placed
    # its skin library beside itself, as on every start but the first).
    for program in quarnel floor_window; do
        unmeasured_start "$program"
    done
    # Quarnel hands its home page to xdg-open before its window shows, and the launcher then
    # runs beside the rest of the start. A third start per round, with a stand-in for xdg-open
    # that does nothing, shows how much of the start figure that is.
    local no_launcher=$results/no-launcher
    mkdir -p "$no_launcher"
    printf '#!/bin/sh\nexit 0\n' >"$no_launcher/xdg-open"
    chmod +x "$no_launcher/xdg-open"
    for i in $(seq "$runs"); do
        for kind in quarnel floor; do
            program=quarnel
            [ "$kind" = floor ] && program=floor_window
            echo "run $i of $runs: $kind" >&2
            settle
            "$build/bin/map_probe" --settle 5 --stderr "$results/$kind-$i.stderr" \
                --then "'$0' --drill $kind '$results/$kind-$i.log'" \
                -- "$build/bin/$program" >"$results/$kind-$i.txt"
        done
        # A start that follows the floor's quiet minute comes out slower than one that follows
        # other work (by about 10 ms here), so an unmeasured start goes first, as before the
        # first round: each measured start then follows a start or a drill.
        echo "run $i of $runs: quarnel, its launcher doing nothing" >&2
        settle
        unmeasured_start quarnel
        settle
        PATH="$no_launcher:$PATH" "$build/bin/map_probe" --settle 2 \
            -- "$build/bin/quarnel" >"$results/no-launcher-$i.txt"
    done
}

# Quarnel's drill again under PipeWire's PulseAudio server (with-pipewire.sh), as on a GNOME
# desktop: the tick's delay and the server's CPU, BENCH_PIPEWIRE_RUNS times (default 3).
measure_pipewire() {
    local i
    unmeasured_start quarnel
    for i in $(seq "${BENCH_PIPEWIRE_RUNS:-3}"); do
        echo "run $i of ${BENCH_PIPEWIRE_RUNS:-3}: quarnel under PipeWire" >&2
        settle
        "$build/bin/map_probe" --settle 5 --stderr "$results/pipewire-$i.stderr" \
            --then "'$0' --drill quarnel '$results/pipewire-$i.log'" \
            -- "$build/bin/quarnel" >"$results/pipewire-$i.txt"
    done
}

case "${1:-}" in
--drill)
    shift
    drill "$@"
    ;;
--measure)
    measure
    ;;
--measure-pipewire)
    mkdir -p "$results"
    measure_pipewire
    ;;
--build)
    cmake --preset release -DQUARNEL_BUILD_BENCH=ON -DQUARNEL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j2 --target quarnel floor_window map_probe problem_probe
    ;;
"")
    "$0" --build
    "$root/tests/audio/with-pulseaudio.sh" "$root/tests/e2e/with-x11.sh" "$0" --measure
    "$root/tests/audio/with-pipewire.sh" "$root/tests/e2e/with-x11.sh" "$0" --measure-pipewire
    python3 "$here/summarize.py" "$results" "$runs" "$drill_seconds" | tee "$results/table.md"
    ;;
*)
    echo "usage: $0" >&2
    exit 2
    ;;
esac
