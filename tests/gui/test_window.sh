#!/usr/bin/env bash
# The main window opens at its fixed size and the view shows the particles
# and the four wall lines in their colours: repulsive walls vermillion, and
# green once "invert" has made them attractive. Tinker, Reverse velocities
# says so on the print line. The window and its message
# boxes carry the class "partikum" that the desktop entry names; the About
# box (screenshot about-licence) gives the licence.
. "$(dirname "$0")/harness.sh"

gui_start -N300 -Z5
geom=$(xwininfo -id "$GUI_WIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geom" = "1192x736" ] || fail "window is $geom, not 1192x736"

# particles: part of the drawn box (698 x 698 at 7, 31) is not white
has_particles() { shot window && awk -v f="$(nonwhite "$GUI_WORK/window.png" 698 698 7 31)" 'BEGIN{exit !(f > 0.05)}'; }
poll 20 has_particles || fail "no particles in the view"

# the default box: repulsive (vermillion) walls on all four sides
for xy in "3 380" "$((698 + 10)) 380" "360 27" "360 $((698 + 34))"; do
    c=$(pixel "$GUI_WORK/window.png" $xy)
    [ "$c" = "213,94,0" ] || fail "wall pixel at $xy is $c, not vermillion"
done

# "invert" makes all four walls attractive: green lines at the next frame
xdotool mousemove --window "$GUI_WIN" 1072 427 click 1
green_walls() {
    shot inverted || return 1
    local xy
    for xy in "3 380" "$((698 + 10)) 380" "360 27" "360 $((698 + 34))"; do
        [ "$(pixel "$GUI_WORK/inverted.png" $xy)" = "0,158,115" ] || return 1
    done
}
poll 20 green_walls || fail "the inverted walls are not green"

# Tinker, Reverse velocities says when, as the command reverse does: text in
# the print strip of the cmd: field (white before), screenshot tinker-reverse
strip_text() { shot tinker-reverse && [ "$(nonwhite "$GUI_WORK/tinker-reverse.png" 214 21 963 501)" != 0 ]; }
strip_text && fail "the print strip is not empty at the start"
keys alt+t r
poll 10 strip_text || fail "Reverse velocities said nothing on the print line"

# the class of the window (instance "partikum"): what StartupWMClass matches
cls=$(xprop -id "$GUI_WIN" WM_CLASS)
printf '%s\n' "$cls" | grep -q '= "partikum", ' || fail "the window's class is $cls, not partikum"
grep -qx 'StartupWMClass=partikum' "$(dirname "$0")/../../data/partikum.desktop" || fail "the desktop entry names another class"
# Help, About: a message box of the same class
keys alt+h a
about() { xdotool search --onlyvisible --class '^partikum$' 2>/dev/null | grep -vqx "$GUI_WIN"; }
poll 10 about || fail "no About box of class partikum"
about_win=$(xdotool search --onlyvisible --class '^partikum$' | grep -vx "$GUI_WIN" | head -n1)
xprop -id "$about_win" WM_CLASS | grep -q '= "partikum", ' || fail "the About box has the class $(xprop -id "$about_win" WM_CLASS)"
import -window root "$GUI_WORK/about.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/about.png" "$GUI_SHOTS/about-licence.png"
echo "window ok: $geom, $cls"
