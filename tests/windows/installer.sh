#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts every file of the program folder,
# byte for byte, under Program Files\Quarnel, with a Start-menu entry for every user and an
# entry in the list of installed programs; the silent uninstall takes all of it away again, and
# leaves a file the user put in the folder where it is.
#   tests/windows/installer.sh INSTALLER.exe PROGRAM_FOLDER
set -euo pipefail

installer=$(readlink -f "$1")
program=$(readlink -f "$2")
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
export WINEPREFIX=${WINEPREFIX:-$("$here/wine-prefix.sh")}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel'
folder=$WINEPREFIX/drive_c/Program\ Files/Quarnel
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Quarnel.lnk

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$folder" "$shortcut"
}
trap cleanup EXIT
cleanup

# Started with no output to inherit (see wine-run.sh); the uninstaller runs from a copy of
# itself that outlives the program started, so every run waits for the whole prefix.
run() {
    wine "$@" </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
}
registered() {
    wine reg query "$key" /v DisplayName </dev/null 2>/dev/null | grep -q Quarnel
}

run "$installer" /S || fail "the installer failed"
(cd "$program" && find . -type f) | while read -r file; do
    cmp -s "$program/$file" "$folder/$file" || fail "${file#./} is not installed as built"
done
[ -f "$folder/uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu entry"
registered || fail "not in the list of installed programs"
extra=$(cd "$folder" && find . -type f ! -name uninstall.exe | wc -l)
[ "$extra" -eq "$(cd "$program" && find . -type f | wc -l)" ] || fail "files installed that the folder does not hold"
echo "installed: $extra files, the uninstaller, a Start-menu entry, a registry entry"

echo "mine" >"$folder/notes.txt"
run "$folder/uninstall.exe" /S || fail "the uninstaller failed"
[ "$(cd "$folder" && find . -mindepth 1)" = ./notes.txt ] ||
    fail "the uninstaller left or took: $(cd "$folder" && find . -mindepth 1 | tr '\n' ' ')"
rm "$folder/notes.txt"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
! registered || fail "still in the list of installed programs"

run "$installer" /S || fail "the second install failed"
run "$folder/uninstall.exe" /S || fail "the second uninstall failed"
[ ! -e "$folder" ] || fail "the uninstaller left the folder: $(find "$folder" | tr '\n' ' ')"
echo "uninstalled: nothing of it left; a file of the user's stays"
