#!/usr/bin/env bash
# The quarnel program as a pupil who cannot see the screen hears it: Debian's Orca, speaking
# through speech-dispatcher and espeak-ng into a null audio device, drives nothing itself; the
# keys come from xdotool, as from a keyboard. What Orca handed to speech-dispatcher is read from
# its debug log, and orca_speech.py checks it against the keys pressed and the problems shown:
# each list's name and value on focus and its new value on a change (by arrow key and through
# the open list), the first problem at once after Start, every later problem within 1 s with no
# key pressed, "几" in the hidden place and never the hidden number, by any route (the
# problem's own speech, Where Am I, flat review), "停止了" after Stop, and the About window.
#
#   tests/e2e/quarnel_x11_orca.sh PATH_TO_QUARNEL HOME_PAGE
#
# Run it through with-x11.sh and dbus-run-session, which give it a display and a session bus
# of its own. QUARNEL_ORCA_KEEP=DIR keeps Orca's log and the rest in DIR. Orca keeps its settings in a scratch home, in Chinese. Only one Orca may run per
# user: the script fails at once if another is running.
#
# Needs orca, speech-dispatcher, speech-dispatcher-espeak-ng, libao4 (its null driver),
# at-spi2-core, python3-gi, gir1.2-atspi-2.0 and xdotool.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/quarnel_x11_lib.sh"

quarnel=$1
home_page=$2
here=$(dirname "${BASH_SOURCE[0]}")
app=$(basename "$quarnel")

# The checks read the debug log of Orca 43 (Debian 12) and Orca 48 (Debian 13); another Orca
# may word it otherwise, so there the test says so and is skipped.
orca_version=$(orca --version 2>/dev/null | grep -o '[0-9][0-9.]*' | head -n1 || true)
case "${orca_version%%.*}" in
43 | 48) ;;
*)
    echo "SKIP: this test reads the debug log of Orca 43 and 48; this is Orca ${orca_version:-unknown}"
    exit 77
    ;;
esac

pgrep -u "$(id -u)" -x orca >/dev/null && fail "another Orca is running for this user"

# A home of its own: Orca's settings, speech-dispatcher's socket and libao's choice of driver.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/run GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Orca's own words (roles, keys) in Chinese; its translations need no generated locale.
export LANGUAGE=zh_CN:zh LANG=C.UTF-8
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || fail "no accessibility bus"

# speech-dispatcher with espeak-ng's Chinese voice, its sound going to libao's null driver: no
# sound card, no sound server.
speechd=$scratch/speechd
mkdir -p "$speechd/modules" "$speechd/log"
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$speechd/modules/"
cat >"$speechd/speechd.conf" <<EOF
LogLevel 2
LogDir "$speechd/log"
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "zh"
EOF
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --run-single --config-dir "$speechd" --communication-method unix_socket \
    --socket-path "$speechd/socket" --timeout 0 --log-dir "$speechd/log" \
    --pid-file "$speechd/pid" >"$speechd/out" 2>&1 &
started_pids+=($!)
export SPEECHD_ADDRESS=unix_socket:$speechd/socket
poll 10 test -S "$speechd/socket" || {
    cat "$speechd/out" >&2
    fail "speech-dispatcher did not start"
}

# Debian's /usr/bin/orca as it is, but its debug log written line by line, so that it can be
# read while Orca runs and is whole even if Orca hangs on the way out.
orca_log=$scratch/orca.log
/usr/bin/python3 -c '
import builtins, runpy, sys
log = sys.argv[1]
real_open = builtins.open
def open_log_by_line(file, mode="r", *args, **kwargs):
    if file == log and not args:
        kwargs.setdefault("buffering", 1)
    return real_open(file, mode, *args, **kwargs)
builtins.open = open_log_by_line
sys.argv = ["orca", "--debug-file", log, "--user-prefs", sys.argv[2]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
' "$orca_log" "$scratch/orca-settings" >"$scratch/orca.out" 2>&1 &
orca_pid=$!
started_pids+=("$orca_pid")

# Orca listens from here on: 43 says it starts its registry, 48 its AT-SPI event loop.
orca_ready() {
    grep -qE -- ' - ORCA: Starting (registry|Atspi main event loop)' "$orca_log" 2>/dev/null
}
poll 30 orca_ready || {
    cat "$scratch/orca.out" >&2
    fail "Orca did not start"
}

# Each step's start, on the clock of Orca's log (local time).
marks=$scratch/marks
mark() {
    echo "$(date +%H:%M:%S.%6N) $1" >>"$marks"
}

# KEY... pressed one by one, each given time to be spoken.
press() {
    local key
    for key in "$@"; do
        xdotool key "$key"
        sleep 1.2
    done
}

start_quarnel "$quarnel"
wid=$(wait_window '^Quarnel$' 20) || fail "no window named Quarnel"
wait_active "$wid"

# The problems as they are shown: every new name of the drill display, with its time.
/usr/bin/python3 "$here/atspi_tree.py" names "$app" panel >"$scratch/shown" 2>&1 &
started_pids+=($!)
poll 10 grep -q '^listening' "$scratch/shown" || fail "no listener for the problems"
sleep 2

# The Tab order from the first hiding option: 全部显示, 数2隐藏, 数1隐藏, 和或差隐藏, 关于,
# 停止, 速度's list, 开始, 范围's list.
mark "focus 范围 1～5分"
press shift+Tab
mark "change 1～6分"
press Down
mark "other"
press shift+Tab
mark "focus 速度 每题6秒"
press shift+Tab
mark "other"
press alt+Down Up Up Up Up Up
mark "change 每题2秒"
press Return
mark "other"
press Tab Tab Tab Tab Tab
mark "hiding 数1隐藏"
press space
mark "other"
press shift+Tab shift+Tab shift+Tab shift+Tab
mark "start"
xdotool key space
sleep 1.2
mark "quiet"
sleep 7
mark "other"
press shift+Tab
mark "stop"
press space
# The last problem stays on screen, its part still hidden: Where Am I on a hiding option, then
# flat review line by line.
mark "other"
press shift+Tab shift+Tab shift+Tab
mark "review"
press KP_Enter KP_Up KP_Home KP_Home KP_Home KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up
mark "other"
press Tab Tab
mark "about"
press space
sleep 2
mark "other"
wait_window '^关于$' 10 >/dev/null || fail "no About window"
xdotool key Escape
poll 10 window_gone '^关于$' || fail "the About window stays"
sleep 1
mark "end"

xdotool key Escape
wait_quarnel_exit 10 || fail "the program does not end"
kill -TERM "$orca_pid" 2>/dev/null || true
poll 10 bash -c "! kill -0 $orca_pid 2>/dev/null" || echo "note: Orca took over 10 s to end" >&2

[ -z "${QUARNEL_ORCA_KEEP:-}" ] ||
    cp "$orca_log" "$marks" "$scratch/shown" "$scratch/quarnel.out" "$QUARNEL_ORCA_KEEP/"
if ! /usr/bin/python3 "$here/orca_speech.py" "$orca_log" "$marks" "$scratch/shown" "$home_page"; then
    echo "--- what the program wrote" >&2
    cat "$scratch/quarnel.out" >&2
    fail "Orca did not say what a pupil needs"
fi
echo "PASS: Orca speaks every problem, the lists, Start, Stop and About"
