#!/usr/bin/env bash
# Help, Manual by keyboard: with partikum.html in the working directory the
# manual viewer opens; without it the missing-manual alert appears instead.
. "$(dirname "$0")/harness.sh"

manual=${PARTIKUM_MANUAL:-$(dirname "$0")/../../doc/partikum.html}
[ -f "$manual" ] || fail "manual $manual not found"

# absent: an alert box, and no manual window
gui_start -N100
keys alt+h m
alert_shown() { [ "$(xdotool search --onlyvisible --class FLTK 2>/dev/null | wc -l)" -ge 2 ]; }
poll 10 alert_shown || fail "no missing-manual alert"
has_window "PARTIKUM manual" && fail "manual window opened without partikum.html"
import -window root "$GUI_WORK/alert.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/alert.png" "$GUI_SHOTS/help-missing.png"
keys Return
alert_gone() { [ "$(xdotool search --onlyvisible --class FLTK 2>/dev/null | wc -l)" -eq 1 ]; }
poll 10 alert_gone || fail "the alert did not close"

# present: the viewer shows the manual (its window takes the page title)
cp "$manual" "$GUI_WORK/partikum.html"
keys alt+h m
poll 10 has_window "PARTIKUM manual" || fail "the manual did not open"
import -window root "$GUI_WORK/manual.png" && [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/manual.png" "$GUI_SHOTS/help-manual.png"
echo "help ok"
