#!/usr/bin/env bash
# A bad option value in the window: the message on standard error, an alert
# over the shown window, and after it the program runs with the default
# (here the gas for the unknown prepared system 17). The window under the
# alert is laid out as it runs: the slider labels and the wall buttons are
# those after the alert, the information panel names the force field; so
# for an out-of-range N (-N5000) and a rejected start-up file.
. "$(dirname "$0")/harness.sh"
. "$(dirname "$0")/test_panels.lib"

alert_shown() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -ge 2 ]; }
alert_gone() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -eq 1 ]; }
# parts NAME: the slider labels, the walls + shifts panel and the force
# field's name (right of "N=<n> ") cut out of a screenshot of the window
parts() {
    shot "$1" || return 1
    convert "$GUI_WORK/$1.png" -crop 215x20+718+566 +repage "$GUI_WORK/$1-labels.png" &&
        convert "$GUI_WORK/$1.png" -crop 222x86+958+380 +repage "$GUI_WORK/$1-walls.png" &&
        convert "$GUI_WORK/$1.png" -crop 90x22+800+26 +repage "$GUI_WORK/$1-ff.png"
}
laid_out_alert() {  # ARGS...: the window under the start-up alert is the window after it
    gui_start "$@"
    poll 10 alert_shown || fail "$*: no alert"
    poll 10 parts under || fail "$*: no screenshot"
    import -window root "$GUI_WORK/alert.png"
    keys Return
    poll 10 alert_gone || fail "$*: the alert did not close"
    same_parts() {
        parts after && same_image "$GUI_WORK/under-labels.png" "$GUI_WORK/after-labels.png" &&
            same_image "$GUI_WORK/under-walls.png" "$GUI_WORK/after-walls.png" &&
            same_image "$GUI_WORK/under-ff.png" "$GUI_WORK/after-ff.png"
    }
    poll 10 same_parts || { fail "$*: the window under the alert was not laid out (labels, walls or force field differ)"; }
    kill "$GUI_APP_PID"; wait "$GUI_APP_PID" 2>/dev/null; GUI_APP_PID=""
}
laid_out_alert -N5000 -Pmethod=2  # Metropolis: the controls stay as they are
[ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/alert.png" "$GUI_SHOTS/startup-alert-N5000.png"
echo "not a configuration" >"$GUI_WORK/bad.sim"
laid_out_alert -Ibad.sim -Pmethod=2
[ -n "$GUI_SHOTS" ] && cp "$GUI_WORK/alert.png" "$GUI_SHOTS/startup-alert-bad-sim.png"

gui_start -I17 -N100
poll 10 alert_shown || fail "no alert for -I17"
grep -qF 'partikum: option -I17: no prepared system 0 ... 16 and no NAME.sim; the gas (0) is started' "$GUI_ERR" \
    || fail "no message for -I17 on standard error"
import -window root "$GUI_WORK/bad-option.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" \
    && cp "$GUI_WORK/bad-option.png" "$GUI_SHOTS/bad-option.png"
keys Return
poll 10 alert_gone || fail "the alert did not close"
app_running || fail "the program ended after the alert"
echo "bad option ok"
