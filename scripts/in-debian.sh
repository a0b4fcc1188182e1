#!/usr/bin/env bash
# Runs a command, as root, in a fresh Debian system of another release: debootstrap's minbase
# with this tree's files (tracked and new, not ignored ones) copied to /src, the command run
# there. CI runs the test suite so in the releases the machine itself is not.
#
#   scripts/in-debian.sh RELEASE COMMAND [ARGS...]     # e.g. trixie ./dev test
#
# The system is made afresh every time and taken down again however the command ends; the
# script exits with the command's status. What outlives it is the machine's own cache folder,
# ${XDG_CACHE_HOME:-~/.cache}/quarnel, which is root's in the system too, so that what builds
# keep there (Qt for Windows, a Wine prefix) is made once; in it, the downloads of
# debian/RELEASE (debootstrap's packages, a week at most, and apt's archives), so a second run
# fetches only what changed. QUARNEL_DEBIAN_ROOT=DIR keeps
# the system and its build trees in DIR instead, made there if it is not yet, for looking into
# a failure.
# CI and QUARNEL_* variables are passed on into the system. Needs root and unshare; installs
# what scripts/in-debian-packages.txt names if the machine lacks it.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 RELEASE COMMAND [ARGS...]" >&2
    exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "in-debian: needs root" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/dev" install "$here/scripts/in-debian-packages.txt"

# Everything mounted from here on lives in a mount namespace of its own, invisible to the
# machine and gone with the last process in it.
if [ -z "${QUARNEL_IN_DEBIAN_NAMESPACE:-}" ]; then
    exec env QUARNEL_IN_DEBIAN_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
fi

release=$1
shift
mirror=${QUARNEL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
machine_cache=${XDG_CACHE_HOME:-$HOME/.cache}/quarnel
cache=$machine_cache/debian/$release
mkdir -p "$cache/archives/partial"

keep=${QUARNEL_DEBIAN_ROOT:-}
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    root=$(cd "$keep" && pwd)
else
    root=$(mktemp -d "${TMPDIR:-/var/tmp}/quarnel-$release.XXXXXX")
fi
# The system's /: open to every user in it, as on a machine (mktemp makes it root's alone).
chmod 755 "$root"

mounted_under_root() {
    awk -v root="$root" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo
}

cleanup() {
    local status=$?
    # Deepest first; then make sure nothing of the machine's (its /dev, the cache) is still
    # mounted in the tree before deleting it.
    mounted_under_root | sort -r | while read -r mount_point; do
        umount -l "$mount_point" 2>/dev/null || true
    done
    if [ -n "$(mounted_under_root)" ]; then
        echo "in-debian: still mounted, $root left in place:" >&2
        mounted_under_root >&2
    elif [ -z "$keep" ]; then
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ ! -x "$root/usr/bin/apt-get" ]; then
    # The base system's packages, fetched once a week; the install itself runs every time.
    tarball=$cache/minbase.tgz
    if [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -mtime +6)" ]; then
        echo "in-debian: fetching Debian $release's base system" >&2
        scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/quarnel-debootstrap.XXXXXX")
        debootstrap --variant=minbase --make-tarball="$tarball.part" "$release" "$scratch" \
            "$mirror" >"$cache/debootstrap.log" 2>&1 ||
            { tail -n 20 "$cache/debootstrap.log" >&2; rm -rf "$scratch"; exit 1; }
        rm -rf "$scratch"
        mv -f "$tarball.part" "$tarball"
    fi
    echo "in-debian: installing Debian $release's base system in $root" >&2
    debootstrap --variant=minbase --unpack-tarball="$tarball" "$release" "$root" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 ||
        { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
    # Security and point-release updates, as a fresh install has them.
    cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $release main
deb $mirror $release-updates main
deb ${mirror%/debian}/debian-security $release-security main
EOF
    # Packages install their services without starting them in here.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The root a mount point of its own, as on a machine, so that `unshare -m` and the mounts the
# tests make work inside.
mount --bind "$root" "$root"
mount --make-private "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
mount -t tmpfs -o nosuid,nodev,mode=1777 shm "$root/dev/shm"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mkdir -p "$root/root/.cache/quarnel"
mount --bind "$machine_cache" "$root/root/.cache/quarnel"

# A kept system keeps its build trees too, for building again where the last run stopped.
if [ -n "$keep" ] && [ -d "$root/src" ]; then
    find "$root/src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
else
    rm -rf "$root/src"
    mkdir "$root/src"
fi
git -C "$here" ls-files -z --cached --others --exclude-standard |
    (cd "$here" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) |
    tar -C "$root/src" -xf -

mapfile -t passed < <(env | grep -E '^(CI|QUARNEL_[A-Z0-9_]+)=' | grep -v '^QUARNEL_IN_DEBIAN' || true)
status=0
chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${passed[@]}" \
    /bin/bash -c 'cd /src && exec "$@"' bash "$@" || status=$?
exit "$status"
