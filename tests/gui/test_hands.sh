#!/usr/bin/env bash
# Hands-on disks in the real window: dragging a disk with the left mouse
# button moves it, a right click pins it (a vermilion ring), and the colour
# mode "Speed" (Show menu) colours the disks with its scale in the result panel.
# A disk pinned while the run is paused gets its ring at once.
# Screenshots: hands-pinned, drawing-pins-paused, hands-speed.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

# Twenty disks at rest on a grid of spacing 4 in a periodic box of side 20
# (beyond the cutoff of each other), nearly cold: they stay where they are.
{
    echo "20 2 0 0.0001 20 2.35619 0.005 0.5 10 1 0.1 1 5 0 0 0 4 # N bc walls T L wall dt d method P dV tau qtau g a b c"
    echo "#  x         y        vx        vy"
    for j in 0 1 2 3; do for i in 0 1 2 3 4; do
        printf '%9.5f %9.5f %9.5f %9.5f\n' $((2 + 4 * i)) $((2 + 4 * j)) 0 0
    done; done
} > "$GUI_WORK/grid.sim"
gui_start grid.sim

# box coordinates -> window pixels: 698 pixels for L = 20, from (7, 31)
sx() { echo $(( 7 + $1 * 349 / 10 )); }
sy() { echo $(( 31 + $1 * 349 / 10 )); }
dark_at() { shot "$1" && [ "$(count_px "$GUI_WORK/$1.png" 9 9 $(( $2 - 4 )) $(( $3 - 4 )) black)" -gt 40 ]; }
light_at() { shot "$1" && [ "$(count_px "$GUI_WORK/$1.png" 9 9 $(( $2 - 4 )) $(( $3 - 4 )) black)" = 0 ]; }

poll 20 dark_at start "$(sx 2)" "$(sy 2)" || fail "the disk at (2, 2) is not drawn"
light_at start "$(sx 8)" "$(sy 12)" || fail "(8, 12) is not empty at the start"

# drag the disk at (2, 2) to (8, 12) in a few steps and let it go
xdotool mousemove --window "$GUI_WIN" "$(sx 2)" "$(sy 2)" mousedown 1
for k in 1 2 3 4 5 6; do
    xdotool mousemove --window "$GUI_WIN" $(( $(sx 2) + k * ($(sx 8) - $(sx 2)) / 6 )) \
        $(( $(sy 2) + k * ($(sy 12) - $(sy 2)) / 6 ))
    sleep 0.1
done
xdotool mouseup 1
poll 10 dark_at dragged "$(sx 8)" "$(sy 12)" || fail "the dragged disk did not arrive at (8, 12)"
light_at dragged "$(sx 2)" "$(sy 2)" || fail "the dragged disk is still at (2, 2)"
echo "dragged"

# pin the disk at (18, 14): a vermilion ring round it
ring() { shot hands-pinned && [ "$(count_px "$GUI_WORK/hands-pinned.png" 36 36 $(( $(sx 18) - 18 )) $(( $(sy 14) - 18 )) vermilion)" -gt 20 ]; }
xdotool mousemove --window "$GUI_WIN" "$(sx 18)" "$(sy 14)" click 3
poll 10 ring || fail "no ring round the pinned disk"
echo "pinned"

# The run paused (the run button): a disk pinned now gets its ring at once,
# drawn over the kept picture; the ring is at least 2 pixels wide all round
# (3 vermilion, lined with white), and stays while paused.
xdotool mousemove --window "$GUI_WIN" 1155 674 click 1 mousemove --window "$GUI_WIN" 300 300
paused() { shot p1 && sleep 0.3 && shot p2 && [ "$(compare -metric AE -crop 698x698+7+31 "$GUI_WORK/p1.png" "$GUI_WORK/p2.png" null: 2>&1)" = 0 ]; }
poll 10 paused || fail "the run does not pause"
ring2() { shot hands-paused && [ "$(count_px "$GUI_WORK/hands-paused.png" 60 60 $(( $(sx 18) - 30 )) $(( $(sy 2) - 30 )) vermilion)" -gt 150 ]; }
xdotool mousemove --window "$GUI_WIN" "$(sx 18)" "$(sy 2)" click 3 mousemove --window "$GUI_WIN" 300 300
poll 10 ring2 || fail "no ring round a disk pinned while the run is paused"
# across the ring: on a line through the centre, at least 2 vermilion pixels on each side
cx=$(sx 18) cy=$(sy 2)
left=$(count_px "$GUI_WORK/hands-paused.png" 30 1 $(( cx - 30 )) "$cy" vermilion)
right=$(count_px "$GUI_WORK/hands-paused.png" 30 1 "$cx" "$cy" vermilion)
[ "$left" -ge 2 ] && [ "$right" -ge 2 ] || fail "the ring is thinner than 2 pixels ($left, $right)"
[ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/hands-paused.png" "$GUI_SHOTS/drawing-pins-paused.png"
echo "pinned while paused"
kill "$GUI_APP_PID" && wait "$GUI_APP_PID" 2>/dev/null
GUI_APP_PID=""

# the gas in the Speed colour mode: coloured disks and the scale in the panel
gui_start -I0
keys alt+s o
scale() { shot hands-speed && [ "$(nonwhite "$GUI_WORK/hands-speed.png" 220 18 806 242)" != 0 ] &&
          [ "$(pixel "$GUI_WORK/hands-speed.png" 810 250)" != "$(pixel "$GUI_WORK/hands-speed.png" 1010 250)" ]; }
poll 20 scale || fail "no speed scale in the result panel"
sleep 1  # the picture for review (no test)
shot hands-speed
echo "speed colours"
