#!/usr/bin/env bash
# Help, Manual by keyboard: with partikum.html in the working directory the
# manual viewer opens; without it the missing-manual alert appears instead.
. "$(dirname "$0")/harness.sh"

manual=${PARTIKUM_MANUAL:-$(dirname "$0")/../../doc/partikum.html}
[ -f "$manual" ] || fail "manual $manual not found"

# The help viewer knows only a few named character entities: the manual
# writes every other character (Greek letters, dashes) as UTF-8 itself.
bad=$(grep -o '&[A-Za-z0-9#]*;' "$manual" | grep -vxE '&(amp|lt|gt|quot|nbsp);' | sort -u | tr '\n' ' ')
[ -z "$bad" ] || fail "entities the help viewer shows as they stand: $bad"
# no placeholder web address, in the manual or the program (the About box)
grep -q 'example\.org' "$manual" && fail "the manual names a placeholder web address"
grep -aq 'example\.org' "$PARTIKUM" && fail "the program names a placeholder web address"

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
