#!/usr/bin/env bash
# Recording through the record button: switching it off opens the
# end-of-recording dialog, whose default answer saves the measurement; the
# window then writes the same files as the headless runner does for a
# recorded run. A protocol that cannot be written: the alert, and the
# recording goes on. A short recording: the Cv/N notice.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

# Records a few blocks, switches the button off and saves (Return in the
# end-of-recording dialog).
record_and_save() {
    record_button
    poll 10 counting || fail "no block count after pressing record"
    poll 10 counted_on || fail "the block count does not go on"
    record_button
    poll 10 dialog || fail "no end-of-recording dialog"
    xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
    xdotool key --clearmodifiers Return
}

gui_start -N100
record_and_save
saved() { grep -q "=========== MEASUREMENT =========== # 1 ===========" "$GUI_WORK/partikum.txt" 2>/dev/null; }
poll 10 saved || fail "no measurement in partikum.txt"
grep -q "blocks (block length=10, stride=3)" "$GUI_WORK/partikum.txt" || fail "no statistics in the protocol"
poll 5 test -s "$GUI_WORK/partikum.csv" || fail "no partikum.csv"

# the headless runner, recording the same system, writes the same files
batch="$(dirname "$PARTIKUM")/partikum-batch"
mkdir "$GUI_WORK/batch"
(cd "$GUI_WORK/batch" && "$batch" -N100 --frames=40 --record >/dev/null 2>&1) || fail "partikum-batch failed"
gui_files=$(cd "$GUI_WORK" && ls partikum*.* | sort | tr '\n' ' ')
batch_files=$(cd "$GUI_WORK/batch" && ls partikum*.* | sort | tr '\n' ' ')
[ "$gui_files" = "$batch_files" ] || fail "window wrote $gui_files, the runner $batch_files"
head -n 3 "$GUI_WORK/partikum.txt" | cmp -s - <(head -n 3 "$GUI_WORK/batch/partikum.txt") ||
    fail "protocol heads differ"
echo "record ok: $gui_files"

# A protocol that cannot be written (its folder does not exist): the alert
# says which file, where and why, and the recording goes on (the button
# stays on); screenshot protocol-unwritable.
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""
gui_start -N100 -Ono/such/dir/run
record_and_save
first=$DIALOG
alert_up() { dialog && [ "$DIALOG" != "$first" ]; }
poll 10 alert_up || fail "no alert about the unwritable protocol"
import -window root "$GUI_WORK/unwritable.png" && [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/unwritable.png" "$GUI_SHOTS/protocol-unwritable.png"
dialog_key Return
poll 10 no_dialog || fail "the alert did not close"
poll 10 counted_on || fail "the recording does not go on after the failed save"
echo "unwritable protocol: the recording goes on"

# A short recording under Metropolis (no switch of the method): line 3 of the
# information panel says that Cv/N needs a longer recording, in dark green
# (screenshot heatcap-too-short).
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""
gui_start -N100 -Pmethod=2
record_button
cv_text() {
    shot heatcap-too-short &&
        [ "$(convert "$GUI_WORK/heatcap-too-short.png" -crop 300x20+880+74 +repage -fill black -fuzz 15% \
            +opaque "rgb(0,145,0)" -fill white -opaque "rgb(0,145,0)" -colorspace gray -format '%[fx:mean]' info:)" != 0 ]
}
poll 10 cv_text || fail "no Cv/N notice in the information panel while recording"
echo "Cv/N notice shown"
