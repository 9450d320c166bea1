#!/usr/bin/env bash
# test_gui.sh STAGE PREFIX: the installed program, started from a folder
# without a manual, shows the installed icon and opens its manual from
# share/partikum with Help, Manual.
stage=$1 prefix=$2
export PARTIKUM=$stage$prefix/bin/partikum
. "$(dirname "$0")/../gui/harness.sh"
[ -e "$stage$prefix/bin/partikum.html" ] && fail "a manual beside the installed program"
[ -s "$stage$prefix/share/partikum/partikum.html" ] || fail "no installed manual"

gui_start -N100
[ -e "$GUI_WORK/partikum.html" ] && fail "a manual in the working directory"
# the window carries the installed icon (the taskbar shows it)
xprop -id "$GUI_WIN" _NET_WM_ICON 2>/dev/null | grep -q "Icon (48 x 48)" || fail "the window has no 48 x 48 icon"
keys alt+h m
poll 10 has_window "PARTIKUM manual" || fail "Help, Manual did not open the installed manual"
import -window root "$GUI_WORK/installed-help.png" || fail "no screenshot"
if [ -n "$GUI_SHOTS" ]; then mkdir -p "$GUI_SHOTS" && cp "$GUI_WORK/installed-help.png" "$GUI_SHOTS/"; fi
echo "installed Help, Manual ok"
