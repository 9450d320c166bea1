#!/usr/bin/env bash
# Tooltips clear of the controls: the tip of a control appears beside the
# control panel, over the view, so that it covers no other control (the
# record tip used to lie over the run button, where a click then landed).
# Tried for record, run and the cmd: field; screenshot tooltip-record.
. "$(dirname "$0")/harness.sh"

gui_start -N100
win_x=$(xwininfo -id "$GUI_WIN" | awk '/Absolute upper-left X/ { print $4 }')
windows_now() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
before=$(windows_now)
tip_window() { TIP=$(comm -13 <(echo "$before") <(windows_now) | head -n1); [ -n "$TIP" ]; }
tip_gone() { ! tip_window; }
# hover NAME X Y: the tip of the control at window pixel (X, Y) lies left of
# the control panel (x 712 of the window) and is not empty
hover() {
    # from the view onto the control, as a hand moves it
    local k
    for k in 0 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$GUI_WIN" $(( 300 + k * ($2 - 300) / 8 )) $(( 300 + k * ($3 - 300) / 8 ))
        sleep 0.05
    done
    poll 10 tip_window || fail "$1: no tooltip"
    local geo x w
    geo=$(xwininfo -id "$TIP")
    x=$(echo "$geo" | awk '/Absolute upper-left X/ { print $4 }')
    w=$(echo "$geo" | awk '/Width:/ { print $2 }')
    [ "$w" -gt 50 ] || fail "$1: a tooltip $w pixels wide"
    [ $(( x + w )) -le $(( win_x + 712 )) ] ||
        fail "$1: the tooltip (x $(( x - win_x )) ... $(( x - win_x + w ))) lies over the control panel"
    import -window root "$GUI_WORK/tip.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" &&
        cp "$GUI_WORK/tip.png" "$GUI_SHOTS/tooltip-$1.png"
    xdotool mousemove --window "$GUI_WIN" 300 300
    poll 10 tip_gone || fail "$1: the tooltip stays after the mouse has left"
}
hover record 996 603
hover run 1155 674
hover cmd 1090 543
echo "tooltips ok"
