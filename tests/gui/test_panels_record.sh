#!/usr/bin/env bash
# Recording through the record button: switching it off opens the
# end-of-recording dialog, whose default answer saves the measurement; the
# window then writes the same files as the headless runner does for a
# recorded run.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

gui_start -N100

# the pointer leaves the button at once, so that no tooltip window shows up
record_button() { xdotool mousemove --window "$GUI_WIN" 996 603 click 1 mousemove --window "$GUI_WIN" 300 300; }
# "n=<blocks recorded>" at the right end of the result panel's first line
count_shot() { shot count && convert "$GUI_WORK/count.png" -crop 80x20+1107+118 +repage "$GUI_WORK/$1.png"; }
counting() { count_shot n1 && [ "$(nonwhite "$GUI_WORK/n1.png" 80 20 0 0)" != 0 ]; }
counted_on() { count_shot n2 && ! same_image "$GUI_WORK/n1.png" "$GUI_WORK/n2.png"; }

record_button
poll 10 counting || fail "no block count after pressing record"
poll 10 counted_on || fail "the block count does not go on"
record_button
dialog() {
    DIALOG=$(xdotool search --onlyvisible --name '' 2>/dev/null | grep -vx "$GUI_WIN" | head -n1)
    [ -n "$DIALOG" ]
}
poll 10 dialog || fail "no end-of-recording dialog"
xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
xdotool key --clearmodifiers Return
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
