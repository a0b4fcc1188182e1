#!/usr/bin/env bash
# The Windows program under Wine on a screen of more than 96 DPI, as most Windows laptops run
# (LogPixels in the registry, as Windows' display settings set it). It runs itself through
# tests/e2e/with-x11.sh and tests/audio/with-pulseaudio.sh, in a Wine prefix of its own whose
# registry it may change: the shared prefix's registry copied, its drive C: shared. At 96 DPI and
# then at DPI:
# - the window "Quarnel" appears, and its client area is shot; window_scale.py holds the shot
#   at DPI against the one at 96 DPI: the window scaled as one piece, every text fitting as at
#   96 DPI, the 2x pictures drawn;
# - the drill starts at 开始's place scaled by DPI/96, and its counter changes there;
# - Esc closes the window: exit code 0.
# Both shots, and the whole window drilling at DPI, go to SCREENSHOT_FOLDER.
#
#   tests/windows/quarnel_wine_dpi.sh PROGRAM_FOLDER PICTURE_FOLDER SCREENSHOT_FOLDER DPI
set -euo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$here/wine_e2e_lib.sh"
wine_e2e_enter "$here/../audio/with-pulseaudio.sh" -- "$0" "$@"
source "$here/../e2e/quarnel_x11_lib.sh"
wine_e2e_begin

program=$(readlink -f "$1")
pictures=$(readlink -f "$2")
shots=$3
dpi=$4

# Places in the main window's client area at 96 DPI, as in quarnel_wine.sh.
start_button=(317 280 60 31) # 按钮_20以内分 "开始"
counter=(120 320 56 24)      # 标签_出题数量


shared_prefix=$WINEPREFIX
export WINEPREFIX=$scratch/prefix
mkdir -p "$WINEPREFIX/dosdevices"
cp "$shared_prefix"/*.reg "$shared_prefix/.update-timestamp" "$WINEPREFIX/"
ln -s "$shared_prefix/drive_c" "$WINEPREFIX/drive_c"
ln -s ../drive_c "$WINEPREFIX/dosdevices/c:"
ln -s / "$WINEPREFIX/dosdevices/z:"

app=$scratch/app
cp -r "$program" "$app"

# A place of the main window, scaled by FACTOR (DPI/96, in hundredths).
scale_place() {
    local -n from=$1 to=$2
    local value
    to=()
    for value in "${from[@]}"; do
        to+=($(((value * $3 + 50) / 100)))
    done
}

# Starts the program at DPI, shoots its client area to FILE and runs COMMAND... on it, drills
# and closes it.
run_at() {
    local dpi=$1 file=$2 percent=$(($1 * 100 / 96)) before
    local start_here counter_here
    scale_place start_button start_here "$percent"
    scale_place counter counter_here "$percent"

    # Wine reads the DPI as its services start.
    end_wine
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >/dev/null 2>&1
    start_wine

    start_quarnel env -C "$scratch" wine "$app/quarnel.exe"
    main=$(wait_window '^Quarnel$' 60) || fail "no window named Quarnel at $dpi DPI"
    wait_active "$main"
    # The window is sized once more when its frame is known; the focus ring settles with it.
    local last='' now
    for _ in $(seq 50); do
        sleep 0.3
        now=$(outer_geometry "$main")
        [ "$now" = "$last" ] && break
        last=$now
    done
    window_geometry "$main" || fail "the window is gone"
    echo "$dpi DPI: client area $win_w x $win_h, outer $(outer_geometry "$main")"
    mkdir -p "$shots"
    grab "$file" "$win_w" "$win_h" "$win_x" "$win_y"
    shift 2
    "$@" || fail "at $dpi DPI the window is not the one at 96 DPI scaled"

    before=$(control_hash counter_here)
    click_control start_here
    poll 10 control_changed_from counter_here "$before" || fail "the drill did not start at $dpi DPI"
    screenshot_window "$main" "$shots/wine_dpi_${dpi}_drill.png"

    wait_active "$main"
    xdotool key Escape
    wait_quarnel_exit 30 || fail "Esc did not end the program at $dpi DPI"
    [ "$quarnel_status" -eq 0 ] || fail "quarnel ended with code $quarnel_status at $dpi DPI"
}

run_at 96 "$shots/wine_dpi_96.png" true
run_at "$dpi" "$shots/wine_dpi_$dpi.png" \
    /usr/bin/python3 "$here/window_scale.py" "$shots/wine_dpi_96.png" "$shots/wine_dpi_$dpi.png" \
    "$(awk "BEGIN { print $dpi / 96 }")" \
    "$pictures/split_diagram.gif" "$pictures/split_diagram@2x.gif" \
    "$pictures/banner.gif" "$pictures/banner@2x.gif"
echo "drilled and closed at 96 and $dpi DPI"
