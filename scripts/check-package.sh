#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks what it holds and declares.
# With --install (CI, as root) it also installs it with apt, starts the program from its
# desktop entry under Xvfb, and removes it again.
#   scripts/check-package.sh BUILD_DIR [--install]
set -euo pipefail
build_dir=$1
install=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(realpath "$(ls -t "$build_dir"/quarnel_*.deb | head -n 1)")
echo "check-package: $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/libexec/quarnel/quarnel ./usr/libexec/quarnel/SkinH_EL.dll \
    ./usr/bin/quarnel \
    ./usr/share/applications/org.quarnel.Quarnel.desktop \
    ./usr/share/metainfo/org.quarnel.Quarnel.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/org.quarnel.Quarnel.png \
    ./usr/share/doc/quarnel/copyright ./usr/share/doc/quarnel/changelog.gz \
    ./usr/share/man/man1/quarnel.1.gz; do
    grep -qxF "$path" <<<"$contents" || fail "missing $path"
done
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/quarnel" {print $8}')
[ "$link" = ../libexec/quarnel/quarnel ] ||
    fail "launcher should link to ../libexec/quarnel/quarnel, not '$link'"

# Debian's own checker: no error and no warning. Informational tags are listed, not fatal.
# (Its stderr only says that root should not run it.)
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
[ -z "$lintian_out" ] || echo "$lintian_out" | sed 's/^/check-package: lintian: /'
! grep -qE '^[EW]: ' <<<"$lintian_out" || fail "lintian reports errors or warnings"

depends=$(dpkg-deb -f "$deb" Depends)
echo "check-package: Depends: $depends"
for dependency in libqt6widgets6 libcanberra0 libcanberra-pulse liblzma5 qt6-qpa-plugins fonts-noto-cjk; do
    grep -q "$dependency" <<<"$depends" || fail "Depends lacks $dependency"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/org.quarnel.Quarnel.desktop"
# The desktop icon at every size menus and panels ask the icon theme for.
for size in 16 22 24 32 48 64 128 256; do
    icon=$unpacked/usr/share/icons/hicolor/${size}x$size/apps/org.quarnel.Quarnel.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "no ${size}x$size icon: $(file -b "$icon" 2>&1)"
done

# No run path on any ELF file the package ships.
mapfile -t elf_files < <(find "$unpacked" -type f -exec sh -c \
    'head -c 4 "$1" | grep -q "^.ELF" && echo "$1"' sh {} \;)
"$here/scripts/check-no-run-path.sh" "${elf_files[@]}" >/dev/null

# The library shipped beside the program is byte for byte the one a copy of the program writes
# beside itself. The copy runs alone in a fresh folder until the file appears; the file appears
# under its name only whole.
copied=$(mktemp -d)
trap 'rm -rf "$unpacked" "$copied"' EXIT
cp "$unpacked/usr/libexec/quarnel/quarnel" "$copied/"
(cd / && QT_QPA_PLATFORM=offscreen BROWSER=true XDG_RUNTIME_DIR="$copied" \
    exec "$copied/quarnel" >/dev/null 2>&1) &
copy_pid=$!
for _ in $(seq 200); do
    [ -e "$copied/SkinH_EL.dll" ] && break
    sleep 0.1
done
kill "$copy_pid" 2>/dev/null || true
wait "$copy_pid" 2>/dev/null || true
[ -e "$copied/SkinH_EL.dll" ] || fail "a copied program wrote no SkinH_EL.dll beside itself"
cmp "$copied/SkinH_EL.dll" "$unpacked/usr/libexec/quarnel/SkinH_EL.dll" ||
    fail "the shipped SkinH_EL.dll differs from the one a copied program writes"
echo "check-package: no run path in ${#elf_files[@]} ELF files; shipped SkinH_EL.dll is the one a copied program writes"
appstreamcli validate --no-net --pedantic \
    "$unpacked/usr/share/metainfo/org.quarnel.Quarnel.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.quarnel.Quarnel.metainfo.xml"

[ "$install" = --install ] || exit 0

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
[ -x /usr/bin/quarnel ] || fail "not installed"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.quarnel.Quarnel.desktop)
# Started from its desktop entry's command in a folder it cannot write to, it must come up
# without writing anything: its skin library is already beside it.
"$here/tests/e2e/with-x11.sh" "$here/scripts/start-and-close.sh" "$exec_line"
apt-get remove -y -qq quarnel >/dev/null
[ ! -e /usr/libexec/quarnel ] || fail "/usr/libexec/quarnel left behind after removal"
echo "check-package: installed, started and removed cleanly"
