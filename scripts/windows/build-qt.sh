#!/usr/bin/env bash
# Cross-builds the part of Qt that Quarnel needs for 64-bit Windows (Core, Gui, Widgets, Test, the
# windows platform plugin, the GIF and ICO image plugins) from Debian's own source of the Qt
# version installed on this machine, with Debian's MinGW-w64 (posix threads). Debian's host Qt
# tools (moc, rcc, uic) of the same version serve the cross build.
#
# The result is kept outside the tree, in a folder named by the Qt version and this script's own
# hash, so only the first run on a machine pays for it (the README says how long it takes):
#   ${XDG_CACHE_HOME:-$HOME/.cache}/quarnel/qt-<version>-mingw-<hash>
# It is built in a temporary folder beside it and appears under its name only whole.
#   scripts/windows/build-qt.sh          builds if missing; prints the folder on the last line
#   scripts/windows/build-qt.sh --path   prints the folder only, building nothing
set -euo pipefail

triple=x86_64-w64-mingw32
script=$(readlink -f "${BASH_SOURCE[0]}")
hash=$(sha256sum "$script" | cut -c1-12)
version=$(dpkg-query -W -f='${Version}' qt6-base-dev) # 6.4.2+dfsg-10
upstream=${version%%+*}
upstream=${upstream%%-*}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quarnel
prefix=$cache/qt-$upstream-mingw-$hash

if [ "${1:-}" = --path ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    echo "$prefix"
    exit 0
fi

log() { printf '== %s %s\n' "$(date +%T)" "$*" >&2; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Debian's sources: a deb-src line of our own, for the suite this machine runs.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $upstream"; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf '%s\n' "# Debian's sources, for Quarnel's Windows build of Qt (scripts/windows/build-qt.sh)." \
        'Types: deb-src' 'URIs: http://deb.debian.org/debian' "Suites: $codename" \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
        "${sudo[@]}" tee /etc/apt/sources.list.d/quarnel-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=1200 update -qq
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-$upstream-mingw-$hash.tmp-XXXXXX")
# The logs outlive the attempt, beside the result: a failed build leaves no half-built Qt.
trap 'mkdir -p "$prefix.logs" && cp "$work"/*.log "$prefix.logs/" 2>/dev/null; rm -rf "$work"' EXIT
log "building Qt $version for Windows in $work"

cd "$work"
# The exact version of the host tools if the archive still has it, else its upstream release.
apt-get source -qq "qt6-base=$version" >/dev/null 2>&1 || apt-get source -qq qt6-base >/dev/null
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
grep -q "^$upstream\$" <(sed -n 's/^set(QT_REPO_MODULE_VERSION "\(.*\)")$/\1/p' "$src/.cmake.conf") ||
    { echo "the Qt source is not $upstream" >&2; exit 1; }

# Qt 6.4 (Debian 12): Direct2D off, the rasterising platform plugin being all Quarnel needs. Its
# windows plugin still names the DirectWrite font database that QtGui compiles only with
# Direct2D: the link of qwindows.dll fails unless that branch asks for both.
# Qt 6.8 (Debian 13) cannot build its font databases without Direct2D (its DirectWrite code is
# guarded by Direct2D in one file and not in the next), so it keeps Qt's own default. Its
# Windows 11 style draws shadows through the graphics view's effects and includes the command
# link button's header whatever the configuration, so both stay on too.
minor=${upstream#*.}
minor=${minor%%.*}
direct2d=OFF
graphicsview=OFF
commandlinkbutton=OFF
if [ "${upstream%%.*}" -eq 6 ] && [ "$minor" -ge 7 ]; then
    direct2d=ON
    graphicsview=ON
    commandlinkbutton=ON
else
    integration=$src/src/plugins/platforms/windows/qwindowsintegration.cpp
    perl -0pi -e 's/#if QT_CONFIG\(directwrite3\)(\n[^\n]*\n[^\n]*new QWindowsDirectWriteFontDatabase)/#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$1/' \
        "$integration"
    grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$integration" ||
        { echo "$integration: the DirectWrite branch was not found" >&2; exit 1; }
fi

cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER /usr/bin/$triple-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/$triple-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/$triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Everything Quarnel does not use is off, down to the widgets no window of ours shows: the
# cold build is most of a CI run's time. Some stay although unused, because Qt 6.4 names them
# whatever the configuration says: QToolBar (and the QMainWindow it needs) in Widgets'
# compatibility symbols, QTableView and QTreeView in the Windows Vista style.
# Qt's own zlib, libpng, PCRE2, HarfBuzz and double-conversion are built in. The Debian source
# lacks wintab (tablet events). Optimised for size: the libraries ship in every installer, and
# nothing in a drill is bound by Qt's speed.
log "configuring"
nice -n 19 cmake -G Ninja -S "$src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_direct2d=$direct2d \
    -DFEATURE_network=OFF -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_testlib=ON \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=ON -DFEATURE_ico=ON \
    -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_brotli=OFF -DFEATURE_pkg_config=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_optimize_size=ON \
    -DFEATURE_graphicsview=$graphicsview -DFEATURE_mdiarea=OFF -DFEATURE_dockwidget=OFF \
    -DFEATURE_toolbox=OFF -DFEATURE_wizard=OFF \
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_keysequenceedit=OFF \
    -DFEATURE_fontcombobox=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF \
    -DFEATURE_commandlinkbutton=$commandlinkbutton \
    -DFEATURE_splashscreen=OFF -DFEATURE_syntaxhighlighter=OFF \
    -DFEATURE_filedialog=OFF -DFEATURE_fscompleter=OFF -DFEATURE_filesystemmodel=OFF \
    -DFEATURE_fontdialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_errormessage=OFF \
    -DFEATURE_treewidget=OFF -DFEATURE_tablewidget=OFF -DFEATURE_columnview=OFF \
    -DFEATURE_datawidgetmapper=OFF \
    -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF -DFEATURE_undogroup=OFF \
    -DFEATURE_undoview=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_picture=OFF \
    -DFEATURE_sessionmanager=OFF -DFEATURE_systemtrayicon=OFF >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
log "building $(ninja -C "$work/build" -n 2>/dev/null | grep -c '^\[') steps"
# Going on past a failure, so that one run names every file that does not build.
nice -n 19 cmake --build "$work/build" --parallel "${QUARNEL_JOBS:-$(nproc)}" -- -k 0 \
    >"$work/build.log" 2>&1 ||
    { grep -A5 'FAILED:' "$work/build.log" | cut -c1-400 >&2; exit 1; }
DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { tail -n 20 "$work/install.log" >&2; exit 1; }
# Kept with the result: the toolchain it was built with, for the builds that use it.
cp "$work/toolchain.cmake" "$work/stage$prefix/mingw-toolchain.cmake"
# Another run may have published the same build meanwhile.
mv -T "$work/stage$prefix" "$prefix" 2>/dev/null || [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]
log "Qt installed in $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
