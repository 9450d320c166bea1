#!/usr/bin/env bash
# The frame rate holds: 300 particles at the default speed (stride 3, 60
# frames per second). The program's own debug lines of the tick report the
# interval since the previous tick and its ratio to the timer period; over
# 150 ticks the rate must stay near 60 per second and the typical interval
# near one period (repeat_timeout counts from the due time, so an occasional
# late tick is made up by the next).
. "$(dirname "$0")/harness.sh"

gui_start -D100000 -N300 -Z11
ticks() { [ "$(grep -c '^repeat_timeout:' "$GUI_ERR")" -ge 200 ]; }
poll 30 ticks || fail "fewer than 200 ticks reported"
grep '^repeat_timeout:' "$GUI_ERR" | sed -n '51,200p' >"$GUI_WORK/ticks.txt"
# fields: "repeat_timeout:" interval timer abstime ratio
fps=$(awk '{ t[NR] = $4 } END { print (NR - 1) / (t[NR] - t[1]) }' "$GUI_WORK/ticks.txt")
median=$(awk '{ print $5 }' "$GUI_WORK/ticks.txt" | sort -n | sed -n '75p')
echo "frames per second $fps, median interval/period $median"
awk -v f="$fps" -v m="$median" 'BEGIN { exit !(f >= 54 && f <= 66 && m >= 0.8 && m <= 1.2) }' ||
    fail "the frame rate did not hold: $fps frames per second, median ratio $median"
