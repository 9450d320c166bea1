#!/usr/bin/env bash
# Program options and the toolkit's: -h lets FLTK list its options, then the
# hint to -H follows and the program ends with status 0; an option FLTK does
# not know (-x) is reported after "FLTK " and the program still starts; -D
# prints the geometry line; -H prints the usage text without a window.
. "$(dirname "$0")/harness.sh"

gui_xvfb
(cd "$GUI_WORK" && "$PARTIKUM" -h >"$GUI_OUT" 2>"$GUI_ERR"); status=$?
[ "$status" = 0 ] || fail "-h ended with status $status"
grep -q '^FLTK ' "$GUI_ERR" || fail "no \"FLTK \" before the toolkit's option list"
grep -qx 'Use option -H to get partikum options' "$GUI_ERR" || fail "no hint to -H after -h"

(cd "$GUI_WORK" && DISPLAY= "$PARTIKUM" -H >"$GUI_OUT" 2>"$GUI_ERR"); status=$?
[ "$status" = 0 ] || fail "-H ended with status $status"
grep -q '^PARTIKUM 09/2025 options (NO SPACE BEFORE NUMBER):' "$GUI_ERR" || fail "-H printed no usage text"

gui_start -x -D1000 -N50
grep -q '^FLTK ' "$GUI_ERR" || fail "no \"FLTK \" before the complaint about -x"
grep -q '^geometry:' "$GUI_ERR" && grep -q '^  -g 1192x736$' "$GUI_ERR" || fail "no geometry line in debug mode"
app_running || fail "the program did not start with -x"
echo "options ok"
