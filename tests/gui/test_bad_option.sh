#!/usr/bin/env bash
# A bad option value in the window: the message on standard error, an alert
# over the shown window, and after it the program runs with the default
# (here the gas for the unknown prepared system 17).
. "$(dirname "$0")/harness.sh"

gui_start -I17 -N100
alert_shown() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -ge 2 ]; }
poll 10 alert_shown || fail "no alert for -I17"
grep -qF 'partikum: option -I17: no prepared system 0 ... 16 and no NAME.sim; the gas (0) is started' "$GUI_ERR" \
    || fail "no message for -I17 on standard error"
import -window root "$GUI_WORK/bad-option.png" && [ -n "$GUI_SHOTS" ] && mkdir -p "$GUI_SHOTS" \
    && cp "$GUI_WORK/bad-option.png" "$GUI_SHOTS/bad-option.png"
keys Return
alert_gone() { [ "$(xdotool search --onlyvisible --class partikum 2>/dev/null | wc -l)" -eq 1 ]; }
poll 10 alert_gone || fail "the alert did not close"
app_running || fail "the program ended after the alert"
echo "bad option ok"
