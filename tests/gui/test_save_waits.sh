#!/usr/bin/env bash
# A save into a folder that another run is writing: the window answers
# "save ... and clear", finds the folder's lock held (here by flock(1), as a
# second partikum-batch holds it while it saves), stays live and says so in
# the information panel (the method label gives way to a vermilion notice)
# without writing; once the other run lets go, the next ticks write the
# protocol and the label comes back.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"
type -P flock >/dev/null || { echo "no flock(1)"; exit 77; }

notice() { shot notice && [ "$(count_px "$GUI_WORK/notice.png" 260 24 930 26 vermilion)" -gt 20 ]; }
label_back() { shot label && [ "$(count_px "$GUI_WORK/label.png" 260 24 930 26 vermilion)" = 0 ]; }

gui_start -N100 -Z3
poll 20 label_back || fail "the method label is not shown"
record_button
poll 20 counting || fail "no block count after pressing record"
poll 20 counted_on || fail "the recording does not go on"

# the other run: holds the folder until the test lets it go
flock -x "$GUI_WORK" -c "while [ ! -e '$GUI_WORK/go' ]; do sleep 0.05; done" &
HOLDER=$!
poll 10 sh -c "! flock -n -x '$GUI_WORK' true" || fail "the folder's lock was not taken"

record_button
poll 10 dialog || fail "no end-of-recording question"
dialog_key Return  # several blocks: "save ... and clear"
poll 10 no_dialog || fail "the question stayed"
poll 10 notice || fail "no notice that the save waits"
[ ! -e "$GUI_WORK/partikum.txt" ] || fail "written while the folder was held"
app_running || fail "the window closed"

touch "$GUI_WORK/go"
wait "$HOLDER"
poll 10 test -s "$GUI_WORK/partikum.txt" || fail "no protocol once the folder was free"
grep -q "=========== MEASUREMENT =========== # 1 ===========" "$GUI_WORK/partikum.txt" || fail "no measurement"
poll 10 label_back || fail "the notice stayed after the save"
echo "the save waited for the folder and then wrote"
