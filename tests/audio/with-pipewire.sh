#!/usr/bin/env bash
# Runs a command with a private PipeWire (pipewire, its PulseAudio server, wireplumber) whose
# only output is a null sink, as with-pulseaudio.sh does with PulseAudio, for programs that
# play through the PulseAudio protocol as on a PipeWire desktop. The PulseAudio server is the
# pipewire binary with a configuration of our own, so the pipewire-pulse package, which
# takes over a PulseAudio desktop's sound, need not be installed. Everything started here is
# stopped again, however the command ends; the script exits with the command's status.
#
#   tests/audio/with-pipewire.sh COMMAND [ARGS...]
#
# The command sees PULSE_SERVER, QUARNEL_NULL_SINK and QUARNEL_PULSE_PID (the PulseAudio
# server's process) as with with-pulseaudio.sh. Needs pipewire, wireplumber, pulseaudio-utils.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

scratch=$(mktemp -d)
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "with-pipewire: $*" >&2
    tail -n 20 "$scratch"/*.log >&2 || true
    exit 1
}

# Runs a server in a session of its own, as a desktop runs its sound services apart from the
# programs that play through them. Where the kernel schedules by session (autogroup), every
# session gets an equal share of the CPU whatever its processes' nice levels, so the nice
# level the servers ask for (-11) is given to their session too: a new stream takes a dozen
# messages between the three servers before it sounds, and on a loaded machine each would
# otherwise wait behind every other session's work. The caller backgrounds it; exec keeps $!
# the server's own process, which the tests stop and resume.
apart() {
    exec setsid sh -c 'echo -11 >/proc/self/autogroup 2>/dev/null || true; exec "$@"' sh "$@"
}

# A private home, runtime folder and session bus (wireplumber will not run without one):
# nothing of a user's or another server's is touched.
mkdir -m 700 "$scratch/runtime"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config
export PIPEWIRE_RUNTIME_DIR=$scratch/runtime
unset PIPEWIRE_REMOTE
dbus-daemon --session --nofork --nopidfile --address="unix:path=$scratch/runtime/bus" \
    >"$scratch/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/runtime/bus
for _ in $(seq 100); do
    [ -S "$scratch/runtime/bus" ] && break
    sleep 0.1
done
socket=$scratch/runtime/native
export QUARNEL_NULL_SINK=quarnel_null

# What pipewire-pulse's own configuration loads (real-time scheduling for its data thread, or
# a loaded machine makes it miss cycles and the recordings lose pieces), listening on our
# socket alone.
cat >"$scratch/pulse.conf" <<CONF
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt
        args = { nice.level = -11 }
        flags = [ ifexists nofail ]
    }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse
        args = { server.address = [ "unix:$socket" ] }
    }
]
CONF

apart pipewire >"$scratch/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -S "$scratch/runtime/pipewire-0" ] && break
    sleep 0.1
done
[ -S "$scratch/runtime/pipewire-0" ] || fail "pipewire did not start"
apart wireplumber >"$scratch/wireplumber.log" 2>&1 &
pids+=($!)
apart pipewire -c "$scratch/pulse.conf" >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
pids+=("$pulse_pid")
export PULSE_SERVER=unix:$socket QUARNEL_PULSE_PID=$pulse_pid

for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the PulseAudio server did not start"
# One channel, as the tick has: PipeWire mixes a mono stream into stereo and back at other
# gains than PulseAudio does, and the recording would not be the tick at its own level.
pactl load-module module-null-sink sink_name=$QUARNEL_NULL_SINK channels=1 channel_map=mono \
    >/dev/null ||
    fail "no null sink"
# The default sink is wireplumber's to keep, once it is up.
for _ in $(seq 100); do
    pactl set-default-sink $QUARNEL_NULL_SINK 2>/dev/null &&
        [ "$(pactl get-default-sink 2>/dev/null)" = $QUARNEL_NULL_SINK ] && break
    sleep 0.1
done
[ "$(pactl get-default-sink)" = $QUARNEL_NULL_SINK ] || fail "the null sink is not the default"

status=0
"$@" || status=$?
exit "$status"
