#!/usr/bin/env bash
# Help, Manual by keyboard. The program looks for partikum.html in
# ../share/partikum beside its folder, then in its folder, then in the
# working directory: a copy of the program in a folder of its own finds none
# at first and shows the missing-manual alert; with the manual in the working
# directory the viewer opens; a manual beside the program then takes
# precedence over the one in the working directory. The manual wraps to the
# viewer's width at its default size.
. "$(dirname "$0")/harness.sh"

manual=${PARTIKUM_MANUAL:-$(dirname "$0")/../../doc/partikum.html}
[ -f "$manual" ] || fail "manual $manual not found"
mkdir -p "$GUI_WORK/bin"
cp "$PARTIKUM" "$GUI_WORK/bin/partikum"
PARTIKUM=$GUI_WORK/bin/partikum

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
alert_shown() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -ge 2 ]; }
poll 10 alert_shown || fail "no missing-manual alert"
has_window "PARTIKUM manual" && fail "manual window opened without partikum.html"
import -window root "$GUI_WORK/alert.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/alert.png" "$GUI_SHOTS/help-missing.png"
keys Return
alert_gone() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -eq 1 ]; }
poll 10 alert_gone || fail "the alert did not close"

# in the working directory: the viewer shows the manual (its window takes the page title)
cp "$manual" "$GUI_WORK/partikum.html"
keys alt+h m
poll 10 has_window "PARTIKUM manual" || fail "the manual did not open"
import -window root "$GUI_WORK/manual.png" && [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/manual.png" "$GUI_SHOTS/help-manual.png"
# At its default size the viewer wraps the whole manual to its width: no
# horizontal scroll bar along its bottom edge (the page's white reaches
# down to it), so no line is cut on the right; screenshot help-manual-wraps
# after a few pages down (the tables and the Python example).
helpwin=$(xdotool search --onlyvisible --name '^PARTIKUM manual$' | head -n1)
xdotool windowfocus --sync "$helpwin" 2>/dev/null || true
for k in 1 2 3 4 5 6 7 8; do xdotool key --clearmodifiers Page_Down; done
wraps() {
    import -window "$helpwin" "$GUI_WORK/wraps.png" || return 1
    local hh
    hh=$(identify -format '%h' "$GUI_WORK/wraps.png")
    awk -v f="$(nonwhite "$GUI_WORK/wraps.png" 700 8 40 $(( hh - 22 )))" 'BEGIN { exit !(f < 0.5) }'
}
poll 10 wraps || fail "the manual is wider than the help window: a horizontal scroll bar, lines cut on the right"
[ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/wraps.png" "$GUI_SHOTS/help-manual-wraps.png"

# beside the program: found before the working directory's
printf '<html><head><title>Manual beside the program</title></head><body>beside</body></html>\n' >"$GUI_WORK/bin/partikum.html"
xdotool windowactivate --sync "$GUI_WIN" 2>/dev/null || true
keys alt+h m
poll 10 has_window "Manual beside the program" || fail "the manual beside the program was not preferred"
echo "help ok"
