#!/usr/bin/env bash
# A new temperature, typed into "cmd:" or set with the T slider, reaches the
# simulation: line 2 of the information panel shows the value in vermilion
# for ten frames and then in black again; the print line of the expert panel
# shows the command's result.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

# 10 frames per second at speed -1: about 4 frames a second, so the ten
# highlighted frames last about three seconds, long enough for the polling
# screenshots to catch them on a busy machine. Debug level 1000 echoes the
# print line on standard error.
gui_start -N100 -F10 -D1000 -Pspeed=-1

# Both colours are counted on one screenshot: two shots could fall on either
# side of the change and agree with neither state.
line2() { count_px "$GUI_WORK/line2.png" 300 20 718 52 "$1"; }
line2_black() { shot line2 && [ "$(line2 vermilion)" = 0 ] && [ "$(line2 black)" -gt 20 ]; }
line2_vermilion() { shot line2 && [ "$(line2 vermilion)" -gt 20 ] && [ "$(line2 black)" = 0 ]; }

poll 20 line2_black || fail "line 2 does not settle to black after start-up"
command "T=0.5"
poll 10 line2_vermilion || fail "line 2 not vermilion after T=0.5"
poll 10 line2_black || fail "line 2 does not turn black again"
poll 5 grep -q "^printcmd\[.*T=0.5 \]" "$GUI_ERR" || { grep -a "printcmd\|T=0" "$GUI_ERR" | head; fail "print line does not end in \"T=0.5 \""; }
shot printline
[ "$(count_px "$GUI_WORK/printline.png" 216 23 962 500 black)" -gt 20 ] || fail "print line not drawn"

# the T slider (722, 392, 20 x 176; ln 5 at the top, ln 0.1 at the bottom):
# drag the knob from T = 0.5 up to about T = 3
xdotool mousemove --window "$GUI_WIN" 732 496 mousedown 1
for y in 480 460 440 432; do sleep 0.1; xdotool mousemove --window "$GUI_WIN" 732 $y; done
sleep 0.1
xdotool mouseup 1 mousemove --window "$GUI_WIN" 300 300
poll 10 line2_vermilion || fail "line 2 not vermilion after moving the T slider"
poll 10 line2_black || fail "line 2 does not turn black again after the slider"
command "T"
last_T() { grep -a '^printcmd\[' "$GUI_ERR" | tail -n1 | sed -n 's/.* T=\([0-9.e+-]*\) \]$/\1/p'; }
dragged_up() { awk -v t="$(last_T)" 'BEGIN { exit !(t > 1.5 && t < 5) }'; }
poll 5 dragged_up || fail "T after the drag is $(last_T), not about 3"
echo "temperature ok: T=0.5 typed, T=$(last_T) dragged"
