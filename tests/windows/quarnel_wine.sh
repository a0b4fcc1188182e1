#!/usr/bin/env bash
# The Windows program under Wine on an X desktop with a sound server of its own, driven with
# real clicks and keys. It runs itself through tests/e2e/with-x11.sh and
# tests/audio/with-pulseaudio.sh. From a copy of the program folder without SkinH_EL.dll,
# started in a working directory that holds a planted SkinH_EL.dll and version.dll:
# - --version answers on its output, and --help in the console of the cmd it is started from;
# - the window "Quarnel" appears, and the home page goes to the shell's "open" (Wine hands it
#   to xdg-open: the recording stand-in of quarnel_x11_lib.sh);
# - SkinH_EL.dll is written beside the program, byte for byte the built library, hidden, and
#   is the one loaded; neither planted library is ever loaded;
# - with a number hidden the drill runs: the counter changes, and the tick is heard whole on
#   the sound server (tick_fit);
# - the About window "关于" opens over the window and Esc closes it while the drill goes on;
# - Esc closes the window: exit code 0, the home page opened a second time.
# Then, from a folder where SkinH_EL.dll is a folder: the box "错误" alone, exit code -1 (255).
# Screenshots go to SCREENSHOT_FOLDER.
#
#   tests/windows/quarnel_wine.sh PROGRAM_FOLDER HOME_PAGE PLANTED_LIBRARY TICK_WAV TICK_FIT \
#       SCREENSHOT_FOLDER
set -euo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$here/wine_e2e_lib.sh"
wine_e2e_enter "$here/../audio/with-pulseaudio.sh" -- "$0" "$@"
source "$here/../e2e/quarnel_x11_lib.sh"
wine_e2e_begin

program=$(readlink -f "$1")
home_page_url=http://$2/
planted=$(readlink -f "$3")
tick_wav=$(readlink -f "$4")
tick_fit=$(readlink -f "$5")
shots=$6

# Places in the main window's client area, as in tests/e2e/quarnel_x11_about.sh.
start_button=(317 280 60 31)      # 按钮_20以内分 "开始"
about_button=(383 280 31 64)      # 按钮1 "关于"
counter=(120 320 56 24)           # 标签_出题数量
whole_hidden_radio=(328 16 80 24) # 单选框_和隐藏

start_wine

# The program's mapped files: Wine maps every library it loads.
loaded_from() {
    grep -F -- "$1" "/proc/$quarnel_pid/maps" >/dev/null 2>&1
}

app=$scratch/app
elsewhere=$scratch/elsewhere
mkdir -p "$elsewhere"
cp -r "$program" "$app"
rm "$app/SkinH_EL.dll"
cp "$planted" "$elsewhere/SkinH_EL.dll"
cp "$planted" "$elsewhere/version.dll"

version=$(cd "$elsewhere" && wine "$app/quarnel.exe" --version 2>/dev/null </dev/null | tr -d '\r')
[[ $version == "quarnel "[0-9]* ]] || fail "--version answered \"$version\""
echo "--version: $version"
# With no output of its own, the program writes into the console of its parent: cmd's, on a
# terminal of its own, which Wine's console draws with cursor moves for spaces.
help=$(cd "$elsewhere" && script -qec "wine cmd /c 'Z:${app//\//\\}\\quarnel.exe' --help" \
    /dev/null </dev/null | sed -e 's/\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[?0-9;]*[A-Za-z]//g' |
    tr -d '\r' || true)
grep -q '^Usage: quarnel.exe ' <<<"$help" || fail "--help wrote nothing into cmd's console: $help"
echo "--help: written into cmd's console"

parec --device="$QUARNEL_NULL_SINK.monitor" --format=s16le --rate=22050 --channels=1 --raw \
    >"$scratch/tick.raw" &
recorder=$!
started_pids+=("$recorder")

start_quarnel env -C "$elsewhere" wine "$app/quarnel.exe"
main=$(wait_window '^Quarnel$' 60) || fail "no window named Quarnel"
wait_active "$main"
poll 20 opened_at_least 1 || fail "the home page was not opened at start"

cmp -s "$program/SkinH_EL.dll" "$app/SkinH_EL.dll" ||
    fail "SkinH_EL.dll beside the program is not the built library"
attributes=$(wine cmd /c attrib "Z:${app//\//\\}\\SkinH_EL.dll" </dev/null 2>/dev/null | tr -d '\r')
[[ ${attributes:0:12} == *H* ]] || fail "SkinH_EL.dll is not hidden: $attributes"
loaded_from "$app/SkinH_EL.dll" || fail "the SkinH_EL.dll beside the program is not loaded"
echo "SkinH_EL.dll written beside the program, byte for byte, hidden, and loaded"

click_control whole_hidden_radio
before=$(control_hash counter)
click_control start_button
poll 10 control_changed_from counter "$before" || fail "the drill did not start"
screenshot_window "$main" "$shots/wine_drill.png"
before=$(control_hash counter)
poll 10 control_changed_from counter "$before" || fail "the drill did not go on"
echo "the drill runs with the whole hidden"

click_control about_button
about=$(wait_window '^关于$' 20) || fail "no About window"
wait_active "$about"
screenshot_window "$about" "$shots/wine_about.png"
before=$(control_hash counter)
poll 10 control_changed_from counter "$before" || fail "the drill stopped behind the About window"
xdotool key Escape
poll 20 window_gone '^关于$' || fail "Esc did not close the About window"
echo "About opened over the drill, which went on, and Esc closed it"

wait_active "$main"
xdotool key Escape
wait_quarnel_exit 30 || fail "Esc did not end the program"
[ "$quarnel_status" -eq 0 ] || fail "quarnel ended with code $quarnel_status"
kill "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true
poll 20 opened_at_least 2 || fail "the home page was not opened at close"
[ "$(openings | cut -d' ' -f2- | sort -u)" = "$home_page_url" ] ||
    fail "opened something else than $home_page_url: $(openings)"
for planted_file in "$elsewhere/planted-library-loaded"; do
    [ ! -e "$planted_file" ] || fail "a library planted in the working directory was loaded"
done
echo "closed with code 0; the home page opened at start and close; nothing planted loaded"

heard=$("$tick_fit" "$tick_wav" "$scratch/tick.raw")
echo "$heard"
whole=$(tail -n1 <<<"$heard" | sed -n 's/^[0-9]* ticks, \([0-9]*\) whole$/\1/p')
[ "${whole:-0}" -ge 1 ] || fail "no whole tick was heard"

# A folder in the library's place: the box alone, and -1.
rm -rf "$app/SkinH_EL.dll" "$elsewhere/planted-library-loaded"
mkdir "$app/SkinH_EL.dll"
start_quarnel env -C "$elsewhere" wine "$app/quarnel.exe"
box=$(wait_window '^错误$' 60) || fail "no box named 错误"
[ -z "$(visible_window '^Quarnel$')" ] || fail "the main window appeared beside the box"
wait_active "$box"
screenshot_window "$box" "$shots/wine_fatal_error.png"
xdotool key Return
wait_quarnel_exit 30 || fail "OK did not end the program"
[ "$quarnel_status" -eq 255 ] || fail "quarnel ended with code $quarnel_status, expected 255"
[ -d "$app/SkinH_EL.dll" ] || fail "the folder SkinH_EL.dll was replaced"
echo "a folder named SkinH_EL.dll: the box 错误 alone, exit code -1"
