#!/usr/bin/env bash
# Drawings that stay: the picture that draw mode Lines accumulates survives a
# menu opened over the view (and closed again), and after Lines -> Nothing
# the frozen picture stays as it was, menu or not. The rings of pinned disks
# are drawn while the run is paused (test_hands). Disks of 8 pixels radius
# have a smooth rim. Screenshots drawing-lines-menu, drawing-nothing-menu,
# disks-round.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

# view(NAME): a screenshot, and the drawn box cut out of it as NAME-view.png
view() { shot "$1" && convert "$GUI_WORK/$1.png" -crop 698x698+7+31 +repage "$GUI_WORK/$1-view.png"; }
# under_menu NAME: the dark fraction of the part of the view that the File menu covers
under_menu() { nonwhite "$GUI_WORK/$1-view.png" 200 150 0 0; }
windows_now() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
menu_open() { comm -13 <(echo "$before") <(windows_now) | grep -q .; }
menu_gone() { ! menu_open; }
# choose X Y KEY: open the choice at window pixel (X, Y) and pick the entry by its letter
choose() {
    before=$(windows_now)
    xdotool mousemove --window "$GUI_WIN" "$1" "$2" click 1
    poll 5 menu_open || return 1
    xdotool key "$3"
    poll 5 menu_gone || { xdotool key Escape; return 1; }
    xdotool mousemove --window "$GUI_WIN" 300 300
}
# file_menu: the File menu opened over the top left of the view, then closed
file_menu() {
    before=$(windows_now)
    keys alt+f
    poll 5 menu_open || return 1
    shot "$1"
    xdotool key Escape
    poll 5 menu_gone
}
# the draw-mode choice at (826, 632), 115 x 25
drawmode_is() { shot dm && convert "$GUI_WORK/dm.png" -crop 115x25+826+632 +repage "$GUI_WORK/dm-$1.png"; }

gui_start -N300 -Z5
chosen=0
for try in 1 2 3; do choose 880 644 l && { chosen=1; break; }; done
[ $chosen = 1 ] || fail "could not choose draw mode Lines"
# the trails fill the part of the view under the menu
filled() { view lines0 && awk -v f="$(under_menu lines0)" 'BEGIN { exit !(f > 0.6) }'; }
poll 20 filled || fail "the lines do not accumulate ($(under_menu lines0) of the view dark)"
before_menu=$(under_menu lines0)
file_menu drawing-lines-open || fail "the File menu did not open and close"
# Lines only add: the part the menu covered is as dark as before (or darker)
view drawing-lines-menu
after=$(under_menu drawing-lines-menu)
awk -v a="$after" -v b="$before_menu" 'BEGIN { exit !(a >= b - 0.02) }' ||
    fail "opening a menu wiped the lines: $before_menu of the covered part dark before, $after after"

# Lines -> Nothing: the picture freezes and stays through a menu
chosen=0
for try in 1 2 3; do choose 880 644 n && { chosen=1; break; }; done
[ $chosen = 1 ] || fail "could not choose draw mode Nothing"
frozen() { view n1 && sleep 0.3 && view n2 && same_image "$GUI_WORK/n1-view.png" "$GUI_WORK/n2-view.png"; }
poll 10 frozen || fail "the picture does not freeze under draw mode Nothing"
awk -v f="$(under_menu n1)" 'BEGIN { exit !(f > 0.5) }' || fail "Lines -> Nothing left a blank view ($(under_menu n1) dark)"
file_menu drawing-nothing-open || fail "the File menu did not open and close"
kept() { view drawing-nothing-menu && same_image "$GUI_WORK/n1-view.png" "$GUI_WORK/drawing-nothing-menu-view.png"; }
poll 5 kept || fail "the frozen picture changed when a menu opened over it"
echo "drawings ok: lines $before_menu -> $after dark under the menu, the frozen picture kept"
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""

# Round disks: at a radius of 8 pixels (N = 300, rho = 0.167) the rim of a
# black disk has grey pixels, the parts of pixels it covers (without them the
# rows' steps look octagonal); screenshot disks-round.
gui_start -N300 -Z5 -Prho=0.167
grey_rims() {
    view disks-round || return 1
    local n d
    read -r n d < <(convert "$GUI_WORK/disks-round-view.png" -depth 8 -alpha off txt:- |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' |
        awk '$1 == $2 && $2 == $3 { if ($1 > 30 && $1 < 225) g++; if ($1 <= 30) b++ } END { print g + 0, b + 0 }')
    # disks (a tenth of the view dark) with a grey rim: some grey for every 30 black pixels
    [ "$d" -gt 40000 ] && [ $(( n * 30 )) -gt "$d" ]
}
poll 10 grey_rims || fail "the disks have no smooth rim"
echo "round disks"
