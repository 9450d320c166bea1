#!/usr/bin/env bash
# A start-up file that is missing or not a configuration (as the only
# argument): the alert, then the default start, clean: the menu bar as in a
# plain start (no disk over its titles), disks in the view, the method label
# instead of a failure notice, and finite numbers (asked through cmd:, whose
# print line debug level 1000 echoes, with the file given as -I<FILE>).
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

alert_shown() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -ge 2 ]; }
menubar() { shot "$1" && convert "$GUI_WORK/$1.png" -crop 1192x24+0+0 +repage "$GUI_WORK/$1-menu.png"; }

gui_start -N300
poll 10 menubar plain || fail "no screenshot of a plain start"
kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""

echo "not a configuration" >"$GUI_WORK/bad.sim"
for file in missing.sim bad.sim; do
    gui_start "$file"
    poll 10 alert_shown || fail "$file: no alert"
    import -window root "$GUI_WORK/alert.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" &&
        cp "$GUI_WORK/alert.png" "$GUI_SHOTS/startfile-$file-alert.png"
    keys Return
    # disks drawn (some, not one covering the view), the menu bar untouched,
    # no vermilion notice at the top right of the information panel
    clean() {
        menubar start || return 1
        local f
        f=$(nonwhite "$GUI_WORK/start.png" 698 698 7 31)
        awk -v f="$f" 'BEGIN { exit !(f > 0.05 && f < 0.6) }' || return 1
        same_image "$GUI_WORK/plain-menu.png" "$GUI_WORK/start-menu.png" || return 1
        [ "$(count_px "$GUI_WORK/start.png" 250 22 940 26 vermilion)" = 0 ]
    }
    poll 10 clean || fail "$file: no clean default start"
    [ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/start.png" "$GUI_SHOTS/startfile-$file.png"
    kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""
done

gui_start -Ibad.sim -D1000
poll 10 alert_shown || fail "-Ibad.sim: no alert"
keys Return
poll 10 no_dialog || fail "-Ibad.sim: the alert did not close"
for q in L N T; do command "$q"; done
answers() { grep -a '^printcmd\[' "$GUI_ERR" | tail -n1 | grep -q ' T='; }
poll 10 answers || fail "no answers to L, N, T"
line=$(grep -a '^printcmd\[' "$GUI_ERR" | tail -n1)
echo "$line" | grep -Eiq 'nan|inf' && fail "not finite: $line"
echo "$line" | grep -q 'N=300 ' || fail "not the default 300 particles: $line"
echo "start file ok: $line"
