#!/usr/bin/env bash
# Frame time and resident size of the real window at maximum speed:
#   bench/gui_frame.sh build/partikum [SECONDS] [PROGRAM OPTIONS...]
# default options: -I10 -N3000 -Pspeed=11.2,show=7 -D100 (the periodic liquid,
# MD, RDF shown, colour mode Neighbors, stride 10, painting on). Runs the
# program on a private X server (Xvfb) pinned to one core, reads the
# intervals of its debug lines "repeat_timeout:" (one per tick: frame +
# painting + event loop) after a start-up of 200 ticks, and VmRSS from
# /proc/<pid>/status at the end.
set -u
prog=$(realpath "$1"); secs=${2:-12}; shift 2 2>/dev/null || shift
[ $# -gt 0 ] || set -- -I10 -N3000 -Pspeed=11.2,show=7 -D100
work=$(mktemp -d "${TMPDIR:-/tmp}/partikum-frame.XXXXXX")
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 9>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
(cd "$work" && exec taskset -c "${CORE:-5}" "$prog" "$@" >"$work/out.txt" 2>"$work/err.txt") &
apid=$!
sleep "$secs"
rss=$(grep VmRSS "/proc/$apid/status")
kill "$apid"; wait "$apid" 2>/dev/null
kill "$xpid"; wait "$xpid" 2>/dev/null
grep '^repeat_timeout:' "$work/err.txt" | awk 'NR > 200 { print $2 * 1000 }' | sort -n |
    awk '{ a[NR] = $1 } END { if (NR) printf "ticks %d  frame interval ms: median %.2f  p10 %.2f  p90 %.2f\n", NR, a[int(NR / 2)], a[int(NR / 10) + 1], a[int(NR * 0.9)] }'
echo "$rss"
rm -rf "$work"
