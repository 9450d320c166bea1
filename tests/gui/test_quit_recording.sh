#!/usr/bin/env bash
# File, Quit with unsaved blocks: while its question is open nothing moves
# (two pictures of the window a second apart are the same), and "save and
# quit" (Return) writes one state of the recording: the statistics and the
# blocking analysis give the same averages, the variances cover the
# recorded blocks and at most the block in progress; then the program ends.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

gui_start -N100 -Z3
record_button
poll 10 counting || fail "no block count after pressing record"
poll 10 counted_on || fail "the block count does not go on"
keys alt+f q
poll 10 dialog || fail "no question after File, Quit with unsaved blocks"
sleep 0.5  # the box drawn
shot open1 || fail "no screenshot"
sleep 1.5  # the simulation would move on meanwhile (no poll can show that nothing happens)
shot open2 || fail "no screenshot"
same_image "$GUI_WORK/open1.png" "$GUI_WORK/open2.png" || fail "the simulation went on while the question was open"
dialog_key Return  # "save ... and quit"
poll 10 app_exited || fail "the program did not end after saving"
[ "$GUI_STATUS" = 0 ] || fail "exit status $GUI_STATUS"
p="$GUI_WORK/partikum.txt"
[ -s "$p" ] || fail "no protocol"
read -r blocks length < <(sed -n 's/^ *\([0-9]*\) blocks (block length=\([0-9]*\),.*/\1 \2/p' "$p")
points=$(sed -n 's/^Variances (\([0-9]*\) points.*/\1/p' "$p")
[ -n "$blocks" ] && [ -n "$points" ] || fail "no statistics or variances in the protocol"
[ "$points" -ge $((blocks * length)) ] && [ "$points" -le $(((blocks + 1) * length)) ] ||
    fail "$blocks blocks of $length frames, but variances of $points frames"
mean() { awk -v s="$2" -v q="$3" 'index($0, s) == 1 { on = 1 } on && $1 == q && $2 == "=" { print $3; exit }' "$1"; }
for q in Etot Epot Pvir; do
    a=$(mean "$p" "quantity = average" "$q")
    b=$(mean "$p" "Correlation-corrected" "$q")
    [ -n "$a" ] && [ "$a" = "$b" ] || fail "$q: $a in the statistics, $b in the blocking analysis"
done
echo "quit while recording ok: $blocks blocks, $points frames"
