#!/usr/bin/env bash
# Writes the fuzzers' seed corpora: for the blob decoder a few valid blobs and each kind of
# damage it refuses; for the skin text parser a shipped skin, a small one and each kind of line
# it refuses. The seeds are committed; run this again only when a format changes.
#   fuzz/make-seeds.sh build/ci/tools/quarnel_skinpack build/ci/skins/she/13.she
set -euo pipefail
packer=$1
skin13=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/skin_blob
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '[skin]\nstyle = Fusion\n[palette]\nWindow = #eef5f1\n[stylesheet]\nQPushButton { border: 1px solid #5f9e80; }\n' >"$tmp/small.skin"
"$packer" "$tmp/small.skin" "$out/valid-small.she"
printf 'x' >"$tmp/one.skin"
"$packer" "$tmp/one.skin" "$out/valid-one-byte.she"
cp "$skin13" "$out/valid-skin-13.she"

small="$out/valid-small.she"
size=$(stat -c %s "$small")
head -c $((size - 3)) "$small" >"$out/truncated.she"
head -c 15 "$small" >"$out/header-only.she"
{ cat "$small"; printf '\0\0'; } >"$out/trailing-bytes.she"
patch() { # patch FILE OFFSET HEXBYTES > OUT
    cp "$1" "$4"
    printf "$3" | dd of="$4" bs=1 seek="$2" conv=notrunc status=none
}
patch "$small" 6 '\x00\x00\x00\x00' "$out/size-zero.she"
patch "$small" 6 '\xff\xff\xff\xff' "$out/size-huge.she"
patch "$small" 10 '\x5e' "$out/other-properties.she"
patch "$small" 0 '.shx' "$out/bad-magic.she"
patch "$small" 20 '\xff\xff' "$out/corrupt-body.she"

text=$here/corpus/skin_text
mkdir -p "$text"
cp "$here/../skins/13.skin" "$text/valid-skin-13.skin"
printf '[skin]\nstyle = Fusion\n[palette]\nWindow = #eef5f1\nDisabled.ButtonText = #8c9a93\n[stylesheet]\nQPushButton { border: 1px solid #5f9e80; }\n' >"$text/valid-small.skin"
printf '# only a comment\n[skin]\nstyle = Windows\n' >"$text/valid-no-palette.skin"
printf 'Window = #eef5f1\n[skin]\nstyle = Fusion\n' >"$text/setting-before-section.skin"
printf '[skin]\nstyle = Fusion\n[palette]\nWindow = #fff\n' >"$text/short-colour.skin"
printf '[skin]\nstyle = Fusion\n[palette]\nOff.Window = #eef5f1\n' >"$text/unknown-group.skin"
printf '[skin]\nstyle = Fusion\n[palette]\nWall = #eef5f1\n' >"$text/unknown-role.skin"
printf '[skin]\nsize = 3\n' >"$text/unknown-setting.skin"
printf '[stylesheet]\nQWidget { background: red }\n' >"$text/no-style.skin"
printf '[skin]\nstyle = Fusion\n[stylesheet]\nQPushButton { background: qlineargradient(x1:0, stop:0 #fff, stop:1 rgba(0, 0, 0, 50%%)); }\nQComboBox { background: qradialgradient(cx:0.5, stop:0); }\n' >"$text/gradients.skin"
