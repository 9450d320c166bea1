#!/usr/bin/env bash
# Labels that tell the truth: the colour-mode choice shows Keep after the
# one-shot Random, after reset view and after -I0 -Pmethod=2; File, Export force field and Export
# for LAMMPS say what they wrote (and an unwritable place says so); with
# -g 1150x700 the method label stays inside the window; the title of the
# density profile is drawn over its bars (a screenshot to look at).
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

# the choice "color mode:" at (826, 662), 115 x 25
choice() { shot "$1" && convert "$GUI_WORK/$1.png" -crop 115x25+826+662 +repage "$GUI_WORK/$1-choice.png"; }
# colourful = some pixel of the view is neither grey (black, white, walls) nor near it
colourful() {
    local n
    n=$(convert "$GUI_WORK/$1.png" -crop 690x690+10+34 +repage -colorspace HSL -channel G -separate \
        -threshold 50% -format '%[fx:mean]' info:)
    awk -v n="$n" 'BEGIN { exit !(n > 0.01) }'
}
shows_keep() { choice "$1" && same_image "$GUI_WORK/keep0-choice.png" "$GUI_WORK/$1-choice.png"; }

gui_start -I3 -N300 -Z2 -Pspeed=8
# the menu of the choice is a new window without a class
windows_now() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
menu_open() { comm -13 <(echo "$before") <(windows_now) | grep -q .; }
menu_gone() { ! menu_open; }
# choose KEY: open the colour-mode menu and pick the entry by its letter; the
# focus then leaves the choice, which looks as at the start. A key typed while
# a loaded X server is still mapping the menu can be lost: the caller polls
# for the result and may choose again.
choose() {
    before=$(windows_now)
    xdotool mousemove --window "$GUI_WIN" 880 674 click 1
    poll 5 menu_open || return 1
    xdotool key "$1"
    poll 5 menu_gone || { xdotool key Escape; return 1; }
    xdotool mousemove --window "$GUI_WIN" 300 300
    keys Tab
}
# The reference picture of the label: Keep chosen by hand, the same on two
# screenshots in a row (the label has been redrawn).
keep_shown() { choice keep0 && choice keep1 && same_image "$GUI_WORK/keep0-choice.png" "$GUI_WORK/keep1-choice.png"; }
kept=0
for try in 1 2 3; do choose k && poll 10 keep_shown && { kept=1; break; }; done
[ $kept = 1 ] || fail "choosing Keep from the colour-mode menu did not work"
random_kept() { shows_keep random && colourful random; }
kept=0
for try in 1 2 3; do choose r && poll 10 random_kept && { kept=1; break; }; done
[ $kept = 1 ] || fail "after Random the choice does not show Keep (or no colours)"
# reset view: Black, which acts once and shows Keep again
xdotool mousemove --window "$GUI_WIN" 1006 655 click 1 mousemove --window "$GUI_WIN" 300 300
reset_kept() { shows_keep reset && ! colourful reset; }
poll 10 reset_kept || fail "after reset view the choice does not show Keep (or colours stay)"
[ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/random.png" "$GUI_SHOTS/colormode-random-keep.png"
# the title of the vertical density profile over its bars
shot density-profile-title

# exports: a message box each, and the files
keys alt+f e
poll 10 dialog || fail "Export force field said nothing"
import -window root "$GUI_WORK/ff.png" && [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/ff.png" "$GUI_SHOTS/export-ff-message.png"
[ -s "$GUI_WORK/partikum-ff.csv" ] || fail "no partikum-ff.csv"
dialog_key Return
poll 10 no_dialog || fail "the message did not close"
keys alt+f x
poll 10 dialog || fail "Export for LAMMPS said nothing"
import -window root "$GUI_WORK/lammps.png" && [ -n "$GUI_SHOTS" ] &&
    cp "$GUI_WORK/lammps.png" "$GUI_SHOTS/export-lammps-message.png"
for f in data table in; do [ -s "$GUI_WORK/partikum-lammps.$f" ] || fail "no partikum-lammps.$f"; done
dialog_key Return
poll 10 no_dialog || fail "the message did not close"
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""

# an export into a folder that does not exist: an alert instead
gui_start -N100 -Ono/such/dir/run
keys alt+f e
poll 10 dialog || fail "a failed export said nothing"
import -window root "$GUI_WORK/fail.png" && [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/fail.png" "$GUI_SHOTS/export-ff-failed.png"
dialog_key Return
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""

# the geometry of the usage text's example: the method label (blue) lies
# inside the window, none of it at the very edge
gui_start -g 1150x700 -N100
label_inside() {
    shot geometry || return 1
    local w inside edge
    w=$(identify -format '%w' "$GUI_WORK/geometry.png")
    inside=$(convert "$GUI_WORK/geometry.png" -crop 200x22+$((w - 204))+26 +repage -fill black -fuzz 12% \
        +opaque "rgb(0,100,150)" -fill white -opaque "rgb(0,100,150)" -colorspace gray -format '%[fx:mean]' info:)
    edge=$(convert "$GUI_WORK/geometry.png" -crop 3x22+$((w - 3))+26 +repage -fill black -fuzz 12% \
        +opaque "rgb(0,100,150)" -fill white -opaque "rgb(0,100,150)" -colorspace gray -format '%[fx:mean]' info:)
    awk -v i="$inside" -v e="$edge" 'BEGIN { exit !(i > 0.03 && e == 0) }'
}
poll 10 label_inside || fail "the method label is cut at the window's edge"
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""

# Black acts once also when the first picture is painted outside a tick
# (Metropolis chosen by -P): the choice shows Keep, as the reference chosen
# by hand above
gui_start -I0 -Pmethod=2
poll 10 shows_keep method2 || fail "after -I0 -Pmethod=2 the colour-mode choice does not show Keep"
[ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/method2.png" "$GUI_SHOTS/colormode-keep-method2.png"
echo "labels ok"
