#!/usr/bin/env bash
# The Windows packages of a program folder: an NSIS installer and a portable zip.
#   scripts/windows/package.sh PROGRAM_FOLDER VERSION HOME_PAGE ICON OUTPUT_FOLDER
# makes OUTPUT_FOLDER/quarnel-VERSION-setup.exe and quarnel-VERSION-windows-x64.zip, each
# written under a temporary name and renamed when whole.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

if [ $# -ne 5 ]; then
    echo "usage: $0 PROGRAM_FOLDER VERSION HOME_PAGE ICON OUTPUT_FOLDER" >&2
    exit 2
fi
program=$(readlink -f "$1")
version=$2
home_page=$3
icon=$(readlink -f "$4")
output=$(readlink -f "$5")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The installer's lists: every file of the folder installed, and removed again by the
# uninstaller, which then removes the folders it made if they are empty.
windows_path() {
    local path=${1#.}
    printf '%s' "${path//\//\\}"
}
(
    cd "$program"
    find . -type d | LC_ALL=C sort | while read -r folder; do
        printf 'SetOutPath "$INSTDIR%s"\n' "$(windows_path "$folder")"
        find "$folder" -maxdepth 1 -type f | LC_ALL=C sort | while read -r file; do
            printf 'File "%s"\n' "$program/${file#./}"
        done
    done >"$scratch/install.nsh"
    find . -type f | LC_ALL=C sort | while read -r file; do
        printf 'Delete "$INSTDIR%s"\n' "$(windows_path "$file")"
    done >"$scratch/uninstall.nsh"
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r folder; do
        printf 'RMDir "$INSTDIR%s"\n' "$(windows_path "$folder")"
    done >>"$scratch/uninstall.nsh"
)

installer=$output/quarnel-$version-setup.exe
makensis -V2 -DVERSION="$version" -DHOME_PAGE="$home_page" -DICON="$icon" \
    -DINSTALL_LIST="$scratch/install.nsh" -DUNINSTALL_LIST="$scratch/uninstall.nsh" \
    -DOUTFILE="$installer.tmp" packaging/windows/quarnel.nsi
mv "$installer.tmp" "$installer"

# The portable zip holds the folder as Quarnel\, every entry dated by the last commit, so that
# the same build gives the same archive.
zipfile=$output/quarnel-$version-windows-x64.zip
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
cp -r "$program" "$scratch/Quarnel"
find "$scratch/Quarnel" -exec touch -h -d "@$epoch" {} +
rm -f "$zipfile.tmp"
(cd "$scratch" && find Quarnel | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$zipfile.tmp")
mv "$zipfile.tmp" "$zipfile"

echo "installer:      $installer ($(du -h "$installer" | cut -f1))"
echo "portable zip:   $zipfile ($(du -h "$zipfile" | cut -f1))"
