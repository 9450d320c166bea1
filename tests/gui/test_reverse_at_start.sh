#!/usr/bin/env bash
# Turning the motion round from the command line, before the window's first
# frame, in a walled box under molecular dynamics: the window comes up and
# runs (its debug timing lines go on), instead of ending on the MD step's
# wall forces not yet being set.
. "$(dirname "$0")/harness.sh"

gui_start -D20 -Z1 -N100 -Pmethod=4,reverse
frames() { grep -q '^MD\|^MC' "$GUI_ERR"; }
poll 20 frames || fail "no frames after the reversal"
app_running || fail "the program ended"
echo "reverse at start ok"
