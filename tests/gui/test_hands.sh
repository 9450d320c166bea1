#!/usr/bin/env bash
# Hands-on disks in the real window: dragging a disk with the left mouse
# button moves it, a right click pins it (a vermilion ring), and the colour
# mode "Speed" (Show menu) colours the disks with its scale in the result panel.
# Screenshots: hands-pinned, hands-speed.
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
