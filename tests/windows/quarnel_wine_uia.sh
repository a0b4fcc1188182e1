#!/usr/bin/env bash
# What a Windows screen reader (Narrator, NVDA) is handed by the Windows program under Wine,
# driven with keys alone. The prefix is a copy of the shared one whose uiautomationcore.dll is
# a recording stand-in (uia_recorder.cpp): every event the program raises through UI Automation
# becomes a line of a log, with the element's name, control type and value as a reader asks for
# them. After a client's first request (uia_connect.exe):
# - Tab round the window: each control's name and control type on focus, a list's with its
#   value;
# - Down on a list, and a value chosen in its open list: the new value, said;
# - with 数1隐藏 and 开始: every new problem said by itself, "几" in the hidden place, at least
#   three of them, and no hidden number anywhere in the log;
# - 停止: "停止了" said; Esc closes the window: exit code 0.
# The log is printed whole.
#
#   tests/windows/quarnel_wine_uia.sh PROGRAM_FOLDER RECORDER_DLL CONNECT_EXE
set -euo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$here/wine_e2e_lib.sh"
wine_e2e_enter "$here/../audio/with-alsa-file.sh" --no-device -- "$0" "$@"
source "$here/../e2e/quarnel_x11_lib.sh"
wine_e2e_begin
program=$(readlink -f "$1")
recorder=$(readlink -f "$2")
connect=$(readlink -f "$3")

# A prefix of its own: the stand-in replaces Wine's uiautomationcore.dll in its system folder,
# where Qt looks for it, and nowhere else.
cp -a "$WINEPREFIX" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix
cp "$recorder" "$WINEPREFIX/drive_c/windows/system32/uiautomationcore.dll"
WINEDLLOVERRIDES+=";uiautomationcore=n"
log=$scratch/uia.log
: >"$log"
export QUARNEL_UIA_LOG="Z:${log//\//\\}"

start_wine

show_log() {
    echo "UI Automation record:"
    sed 's/^/  /' "$log"
}
failed() {
    show_log >&2
    fail "$@"
}

app=$scratch/app
cp -r "$program" "$app"
start_quarnel env -C "$scratch" wine "$app/quarnel.exe"
main=$(wait_window '^Quarnel$' 60) || fail "no window named Quarnel"
wait_active "$main"

wine "$connect" Quarnel </dev/null || failed "uia_connect.exe found no window Quarnel"
grep -qx connected "$log" || failed "the program never handed its element to UI Automation"

# Lines of KIND in the log, from line FROM on.
lines_since() {
    tail -n "+$2" "$log" | grep "^$1"$'\t' || true
}
log_length() {
    wc -l <"$log"
}
longer_than() {
    [ "$(log_length)" -gt "$1" ]
}
last_focus_is() {
    [ "$(grep $'^focus\t' "$log" | tail -n1 | cut -f2)" = "$1" ]
}
# Tab until NAME has the focus.
tab_to() {
    local press
    for press in 1 2 3 4 5 6 7 8 9 10; do
        last_focus_is "$1" && return 0
        xdotool key Tab
        poll 3 longer_than "$(log_length)" || true
    done
    last_focus_is "$1" || failed "Tab never brought the focus to $1"
}
said_since() {
    lines_since notification "$1" | cut -f3
}
said_after() {
    said_since "$2" | grep -qxF -- "$1"
}
# Waits up to SECONDS for TEXT to be said after line FROM.
wait_said() {
    poll "$3" said_after "$1" "$2" || failed "\"$1\" was not said"
}

# Round the window, from whatever has the focus.
from=$(($(log_length) + 1))
for press in 1 2 3 4 5 6 7 8 9; do
    xdotool key Tab
    sleep 0.4
done
round=$(lines_since focus "$from" | cut -f2,3)
for control in 全部显示$'\t'RadioButton 数2隐藏$'\t'RadioButton 数1隐藏$'\t'RadioButton \
    和或差隐藏$'\t'RadioButton 关于$'\t'Button 停止$'\t'Button 速度$'\t'ComboBox \
    开始$'\t'Button 范围$'\t'ComboBox; do
    grep -qxF -- "$control" <<<"$round" ||
        failed "no focus on \"${control/$'\t'/\" as }"
done
for list in 范围$'\t'ComboBox$'\t'1～5分 速度$'\t'ComboBox$'\t'每题6秒; do
    grep -qxF -- "focus"$'\t'"$list" "$log" || failed "no value on focus: ${list//$'\t'/ }"
done
echo "Tab round the window: every control's name and control type, the lists' values"

tab_to 范围
from=$(($(log_length) + 1))
xdotool key Down
wait_said 1～6分 "$from" 5
echo "Down on 范围: its new value said"

tab_to 速度
from=$(($(log_length) + 1))
xdotool key alt+Down
sleep 1
xdotool key Up
sleep 0.5
xdotool key Return
wait_said 每题5秒 "$from" 5
echo "速度's open list: the value chosen said"

tab_to 数1隐藏
xdotool key space
tab_to 开始
from=$(($(log_length) + 1))
xdotool key space
three_problems() {
    [ "$(said_since "$from" | grep -c 可以分成)" -ge 3 ]
}
poll 30 three_problems || failed "fewer than three problems said"
if said_since "$from" | grep 可以分成 | grep -vqE '^[0-9]+可以分成几和[0-9]+$'; then
    failed "a problem was said otherwise than with 几 for its hidden part"
fi
echo "three problems said, each by itself, the hidden part as 几"

tab_to 停止
from=$(($(log_length) + 1))
xdotool key space
wait_said 停止了 "$from" 5
echo "停止: 停止了 said"

# The hidden part is never handed over, by any route: no complete problem in any line.
! grep -qE '[0-9]+可以分成[0-9]+和[0-9]+' "$log" || failed "a hidden number was handed over"

wait_active "$main"
xdotool key Escape
wait_quarnel_exit 30 || fail "Esc did not end the program"
[ "$quarnel_status" -eq 0 ] ||
    fail "quarnel ended with code $quarnel_status: $(cat "$scratch/quarnel.out")"
show_log
echo "not shown here: the words themselves. No Windows screen reader runs under Wine; this is" \
    "what UI Automation hands Narrator or NVDA, which speak it in Windows' language"
