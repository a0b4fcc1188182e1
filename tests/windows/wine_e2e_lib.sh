# What the Windows end-to-end scripts share, sourced right after tests/e2e/quarnel_x11_lib.sh,
# whose scratch folder and cleanup it uses: Wine quiet and without Mono or Gecko, Qt's windows
# platform plugin, Wine ended with the script however it ends, and start_wine. A script that
# needs overrides of its own adds them to WINEDLLOVERRIDES.

export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's own programs: the windows platform plugin, not the X11 one with-x11.sh names.
unset QT_QPA_PLATFORM

end_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
trap 'end_wine; cleanup_scratch' EXIT

# Wine's services, started with no output for them to hold open.
start_wine() {
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
