#!/usr/bin/env bash
# The quarnel program as a screen reader finds it over the real AT-SPI bus (run it through
# with-x11.sh and dbus-run-session, which gives it a session bus of its own): the main window
# a frame; each list labelled by the label beside it; the About button "关于"; the pictures
# named; the hiding options radio buttons; a hidden number "几"; the drill display read as
# the problem on screen, through a hiding mode and a Start; the About window named, with its
# text and link. Controls are worked through the reader's own actions.
#
#   tests/e2e/quarnel_x11_atspi.sh PATH_TO_QUARNEL HOME_PAGE
#
# Needs at-spi2-core, dbus-bin, python3-gi and gir1.2-atspi-2.0.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/quarnel_x11_lib.sh"

quarnel=$1
home_page=$2
tree_tool=$(dirname "${BASH_SOURCE[0]}")/atspi_tree.py
app=$(basename "$quarnel")
# A button's role is "push button" to at-spi2-core 2.46 (Debian 12) and "button" to 2.56
# (Debian 13): the same role, by the name this bus gives it.
push_button=$(/usr/bin/python3 "$tree_tool" role-name PUSH_BUTTON)

# The accessibility bus first, so that the program finds it as it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || fail "no accessibility bus"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_quarnel "$quarnel"
wait_window '^Quarnel$' 20 >/dev/null || fail "no window named Quarnel"

tree() {
    /usr/bin/python3 "$tree_tool" dump "$app" | sed 's/^ *//'
}

act() {
    /usr/bin/python3 "$tree_tool" act "$app" "$@" || fail "no action on $*"
}

# Every LINE must be a node of the tree, exactly.
expect_nodes() {
    local dump line
    dump=$(tree)
    for line in "$@"; do
        grep -qxF -- "$line" <<<"$dump" || {
            echo "$dump" >&2
            fail "no node: $line"
        }
    done
}

# Waits up to 5 s for the drill display's name to match REGEX.
sentence_matches() {
    tree | grep -qE "^panel \"$1\"\$"
}

expect_nodes \
    'frame "Quarnel"' \
    'combo box "1～5分" labelled-by 范围,Quarnel' \
    'combo box "每题6秒" labelled-by 速度,Quarnel' \
    "$push_button \"关于\" labelled-by Quarnel" \
    'label "0" labelled-by 练习数量：,Quarnel' \
    'image "分成图"' \
    'image "网站横幅"' \
    'radio button "和或差隐藏"' \
    'radio button "数1隐藏"' \
    'radio button "数2隐藏"' \
    'radio button "全部显示"' \
    'panel "和可以分成数1和数2"'

act "radio button" "数1隐藏"
poll 5 sentence_matches '和可以分成几和数2' || fail "the sentence does not hide the first part"
expect_nodes 'radio button "数1隐藏" [checked]' 'label "几" [invisible]'
tree | grep -qxF 'label "数1" [invisible]' && fail "the hidden number is read out"

act "$push_button" "开始"
poll 5 sentence_matches '[0-9]+可以分成几和[0-9]+' || fail "the sentence does not read the problem"
expect_nodes 'label "几" [invisible]'
act "$push_button" "停止"

act "$push_button" "关于"
wait_window '^关于$' 10 >/dev/null || fail "no About window"
expect_nodes 'dialog "关于"' "link \"$home_page\"" 'image "网站横幅"'
tree | grep -qE "^label \"本程序完全免费.*\$" || fail "the About text is not in the tree"
tree | grep -qxF "欢迎到我的网站 $home_page 走一走。\"" || fail "the About text misses its link"
xdotool key Escape
poll 10 window_gone '^关于$' || fail "the About window stays"

xdotool key Escape
wait_quarnel_exit 10 || fail "the program does not end"
echo "PASS: the accessibility tree over AT-SPI"
