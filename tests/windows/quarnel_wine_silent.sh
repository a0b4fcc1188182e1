#!/usr/bin/env bash
# The Windows program under Wine on a PC with no sound device at all (no sound server, no sound
# card, as in some school labs and remote sessions), driven with real clicks and keys. It runs
# itself through tests/e2e/with-x11.sh and tests/audio/with-alsa-file.sh --no-device:
# - after 开始 the drill runs on, silent: the counter changes again and again;
# (That the missing device is told once is checked in tests/sound/tst_xaudio2_no_device.cpp:
# the program's own log does not reach Wine's output.)
# - Esc closes the window: exit code 0.
#
#   tests/windows/quarnel_wine_silent.sh PROGRAM_FOLDER
set -euo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$here/wine_e2e_lib.sh"
wine_e2e_enter "$here/../audio/with-alsa-file.sh" --no-device -- "$0" "$@"
source "$here/../e2e/quarnel_x11_lib.sh"
wine_e2e_begin

program=$(readlink -f "$1")

# Places in the main window's client area, as in quarnel_wine.sh.
start_button=(317 280 60 31) # 按钮_20以内分 "开始"
counter=(120 320 56 24)      # 标签_出题数量

start_wine

# A copy: the program folder of the build is left as it is.
app=$scratch/app
cp -r "$program" "$app"

start_quarnel env -C "$scratch" wine "$app/quarnel.exe"
main=$(wait_window '^Quarnel$' 60) || fail "no window named Quarnel"
wait_active "$main"

click_control start_button
for problem in 1 2 3 4; do
    before=$(control_hash counter)
    poll 10 control_changed_from counter "$before" ||
        fail "the drill stopped after $((problem - 1)) new problems: $(cat "$scratch/quarnel.out")"
done
echo "the drill runs on without a sound device"

wait_active "$main"
xdotool key Escape
wait_quarnel_exit 30 || fail "Esc did not end the program"
[ "$quarnel_status" -eq 0 ] ||
    fail "quarnel ended with code $quarnel_status: $(cat "$scratch/quarnel.out")"
echo "closed with code 0"
