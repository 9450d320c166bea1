#!/usr/bin/env bash
# File, Quit hides every window (the manual viewer too): the event loop
# returns and the program ends with status 0.
. "$(dirname "$0")/harness.sh"

gui_start -N100
cp "${PARTIKUM_MANUAL:-$(dirname "$0")/../../doc/partikum.html}" "$GUI_WORK/partikum.html"
keys alt+h m
poll 10 has_window "PARTIKUM manual" || fail "the manual did not open"
xdotool windowactivate --sync "$GUI_WIN" 2>/dev/null || true
keys alt+f q
poll 10 app_exited || fail "the program did not end after File, Quit"
[ "$GUI_STATUS" = 0 ] || fail "exit status $GUI_STATUS, not 0"
echo "quit ok"
