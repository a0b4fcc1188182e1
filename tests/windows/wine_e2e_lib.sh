# What the Windows end-to-end scripts share. Sourced first thing; then, in this order:
#   wine_e2e_enter WRAPPER [OPTIONS] -- "$0" "$@"   the script again inside its surroundings
#   source tests/e2e/quarnel_x11_lib.sh             its scratch folder and cleanup
#   wine_e2e_begin                                  Wine's environment, and Wine's end
# A script that needs overrides of its own adds them to WINEDLLOVERRIDES after wine_e2e_begin.

wine_e2e_here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")

# Runs the script again on an X server of its own (tests/e2e/with-x11.sh) inside WRAPPER, a
# sound surrounding of tests/audio with its options; returns at once when already inside. The
# shared prefix is found before the wrapper gives the run a home of its own.
wine_e2e_enter() {
    [ -z "${QUARNEL_WINE_E2E_INNER:-}" ] || return 0
    local -a wrapper=()
    while [ "$1" != -- ]; do
        wrapper+=("$1")
        shift
    done
    shift
    WINEPREFIX=${WINEPREFIX:-$("$wine_e2e_here/wine-prefix.sh")}
    export WINEPREFIX QUARNEL_WINE_E2E_INNER=1
    exec "$wine_e2e_here/../e2e/with-x11.sh" "${wrapper[@]}" "$@"
}

# Wine quiet and without Mono or Gecko, Qt's windows platform plugin, and Wine ended with the
# script however it ends.
wine_e2e_begin() {
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's own programs: the windows platform plugin, not the X11 one with-x11.sh names.
    unset QT_QPA_PLATFORM
    trap 'end_wine; cleanup_scratch' EXIT
}

end_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}

# Wine's services, started with no output for them to hold open.
start_wine() {
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
