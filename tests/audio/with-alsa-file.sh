#!/usr/bin/env bash
# Runs a command on a machine with no sound server, whose ALSA default device is a file: a
# private home whose .asoundrc appends every sound played on "default" to QUARNEL_ALSA_OUT,
# as raw samples in the format the player chose, and PULSE_SERVER naming a socket nobody
# listens on, with autospawn off. Needs no sound card. Exits with the command's status.
# With --no-device, ALSA's default device is instead a sound card that is not there, as on a
# machine without one, until the command plugs one in: QUARNEL_ALSA_CARD names the file
# device's configuration, to be put in place of ~/.asoundrc.
#
#   tests/audio/with-alsa-file.sh [--no-device] COMMAND [ARGS...]
set -euo pipefail

no_device=false
if [ "${1:-}" = --no-device ]; then
    no_device=true
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--no-device] COMMAND [ARGS...]" >&2
    exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

mkdir -m 700 "$scratch/runtime"
mkdir -p "$scratch/config/pulse"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config
echo "autospawn = no" >"$scratch/config/pulse/client.conf"
export PULSE_CLIENTCONFIG=$scratch/config/pulse/client.conf
export PULSE_SERVER=unix:$scratch/runtime/no-server
export QUARNEL_ALSA_OUT=$scratch/alsa-default.raw
# Each opening of the device runs a cat of its own, appending.
cat >"$scratch/alsa-file.conf" <<ASOUNDRC
pcm.!default {
    type file
    slave { pcm "null" }
    file "| cat >> $QUARNEL_ALSA_OUT"
    format "raw"
}
ASOUNDRC
if $no_device; then
    # The system's own default device, on a card number no machine has.
    cat >"$HOME/.asoundrc" <<ASOUNDRC
defaults.pcm.card 99
defaults.ctl.card 99
ASOUNDRC
    export QUARNEL_ALSA_CARD=$scratch/alsa-file.conf
else
    cp "$scratch/alsa-file.conf" "$HOME/.asoundrc"
fi

status=0
"$@" || status=$?
exit "$status"
