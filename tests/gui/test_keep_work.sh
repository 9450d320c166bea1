#!/usr/bin/env bash
# No work is lost by one key: Escape in the view and in the cmd: field leaves
# the program running; File, Quit during a recording with unsaved blocks asks
# first: "cancel" (also Escape) keeps the program and the recording going,
# the "save ... and quit" answer (Return) writes the protocol and ends.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

gui_start -D1000 -N100

# Escape over the view, then in the cmd: field; the program must still take
# a command afterwards (debug level 1000 echoes the print line)
xdotool mousemove --window "$GUI_WIN" 300 300 click 1
keys Escape
xdotool mousemove --window "$GUI_WIN" 1090 543 click 1
keys Escape Escape
command "N"
poll 10 grep -q '^printcmd\[.*N=100 \]' "$GUI_ERR" || fail "no answer to a command after Escape"
app_running || fail "Escape ended the program"
shot escape-kept

# a recording with blocks, then Quit: the question, "cancel" by Escape
record_button
poll 10 counting || fail "no block count after pressing record"
keys alt+f q
poll 10 dialog || fail "Quit asked nothing while blocks were unsaved"
import -window root "$GUI_WORK/quit-dialog.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" &&
    cp "$GUI_WORK/quit-dialog.png" "$GUI_SHOTS/"
dialog_key Escape
poll 10 no_dialog || fail "Escape did not close the question"
app_running || fail "cancel ended the program"
poll 10 counted_on || fail "the recording stopped after cancel"
[ -e "$GUI_WORK/partikum.txt" ] && fail "cancel wrote the protocol"

# Quit again and save: the protocol is written, the program ends with 0
keys alt+f q
poll 10 dialog || fail "no question at the second Quit"
dialog_key Return
poll 10 app_exited || fail "the program did not end after save and quit"
[ "$GUI_STATUS" = 0 ] || fail "exit status $GUI_STATUS, not 0"
grep -q "=========== MEASUREMENT =========== # 1 ===========" "$GUI_WORK/partikum.txt" ||
    fail "save and quit wrote no measurement"
echo "keep work ok"
