#!/usr/bin/env bash
# The window answers the core's questions in its own dialogs, as a person
# does with the keyboard: the protocol name typed into the file chooser (and
# the notice about numbering), a configuration saved as and loaded again,
# "Not enough blocks have been recorded." answered "Continue" (the
# recording goes on) and then saved.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

wid() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has() { [ -n "$(wid "$1")" ]; }
# answer TITLE TEXT: types TEXT and Return into the window named TITLE.
answer() {
    local w; w=$(wid "$1")
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    sleep 0.3
    [ -z "$2" ] || xdotool type --delay 40 "$2"
    xdotool key --clearmodifiers Return
}
gone() { ! has "$1"; }

gui_start -N100 -Z3
keys alt+f p
poll 10 has "Name of the measurement protocol" || fail "no chooser for the protocol name"
answer "Name of the measurement protocol" lesson.txt
poll 10 gone "Name of the measurement protocol" || fail "the chooser stayed"
poll 10 dialog || fail "no notice about the new protocol name"
dialog_key Return
poll 10 no_dialog || fail "the notice stayed"

keys alt+f s
poll 10 has "^Save as$" || fail "no chooser for Save as"
answer "^Save as$" conf
poll 10 test -s "$GUI_WORK/conf.sim" || fail "no conf.sim written"
command "N=150"
keys alt+f l
poll 10 has "^Open$" || fail "no chooser for Load"
answer "^Open$" conf.sim
loaded() { grep -q "^100 " "$GUI_WORK/conf.sim" && shot loaded &&
           [ "$(count_px "$GUI_WORK/loaded.png" 200 24 712 24 black)" -gt 0 ]; }
poll 10 loaded || fail "the configuration was not loaded"

# one block recorded (blocks of 100 frames: seconds apart): "Continue" (b1,
# Return) keeps recording
command "block=100"
record_button
poll 20 counting || fail "no block count after pressing record"
record_button
poll 10 dialog || fail "no end-of-recording question"
dialog_key Return
poll 10 no_dialog || fail "the question stayed"
poll 20 counted_on || fail "the recording did not go on after Continue"
record_button
poll 10 dialog || fail "no end-of-recording question the second time"
dialog_key Return  # several blocks now: "save ... and clear"
poll 10 test -s "$GUI_WORK/lesson.txt" || fail "no protocol under the chosen name"
grep -q "=========== MEASUREMENT =========== # 1 ===========" "$GUI_WORK/lesson.txt" || fail "no measurement"
echo "questions answered in the window"
