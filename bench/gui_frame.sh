#!/usr/bin/env bash
# The window against the headless runner at maximum speed:
#   bench/gui_frame.sh build/partikum [SECONDS] [PROGRAM OPTIONS...]
# default options: -I10 -N3000 -Pspeed=11.2,show=7 (the periodic liquid, MD
# with its barostat, RDF shown, colour mode Neighbors, stride 10, painting
# on). Any build of the program can be measured (an older one too: nothing
# here needs its debug lines).
#
# The window runs on a private X server (Xvfb), pinned to one core (CORE,
# default 5). After a start-up of 3 s its frames are counted for SECONDS
# (default 10) from the timer ticks of -D100 ("repeat_timeout:" lines), with
# the processor time of the program and of the X server; then draw mode
# Nothing is chosen with the keyboard (the choice at 883, 644 of the window)
# and the same is measured again: the difference is what painting costs. The
# headless runner (partikum-batch beside the program) then runs as many
# frames of the same system on the same core, twice (averaged).
#
# Reported:
#   painting  per frame: wall time and processor time (program + X server)
#             with the disks drawn minus with draw mode Nothing, and that as
#             a share of the frame
#   window    frames per second, MD steps per second (10 a frame), processor
#             time of the program and of the X server per frame
#   headless  the same for the runner
#   ratio     window MD steps per second / headless, by wall clock and by
#             processor time of the program (the second is what a machine's
#             load leaves alone: on a busy machine both runs wait for the core)
#   paint:    the window's own split of a tick, where the build reports it
set -u
prog=$(realpath "$1"); secs=${2:-10}; shift 2 2>/dev/null || shift
[ $# -gt 0 ] || set -- -I10 -N3000 -Pspeed=11.2,show=7
core=${CORE:-5}
batch="$(dirname "$prog")/partikum-batch"
work=$(mktemp -d "${TMPDIR:-/tmp}/partikum-frame.XXXXXX")
apid=""; xpid=""
trap '[ -n "$apid" ] && kill "$apid" 2>/dev/null; [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
tck=$(getconf CLK_TCK)
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks() { grep -ac '^repeat_timeout:' "$work/err.txt"; }

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 9>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
(cd "$work" && exec taskset -c "$core" "$prog" "$@" -D100 >"$work/out.txt" 2>"$work/err.txt") &
apid=$!
sleep 3

# measure LABEL: frames, frames per second, processor ms per frame of the
# program and of the X server over SECONDS
measure() {
    local t0 n0 c0 x0 t1 n1 c1 x1
    t0=$(date +%s.%N); n0=$(ticks); c0=$(cputicks "$apid"); x0=$(cputicks "$xpid")
    sleep "$secs"
    t1=$(date +%s.%N); n1=$(ticks); c1=$(cputicks "$apid"); x1=$(cputicks "$xpid")
    awk -v n="$((n1 - n0))" -v t0="$t0" -v t1="$t1" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v k="$tck" \
        'BEGIN { printf "%d %.2f %.3f %.3f\n", n, n / (t1 - t0), 1000 * c / k / n, 1000 * x / k / n }'
}
read -r frames wfps wcpu xcpu < <(measure)
grep -a '^paint:' "$work/err.txt" | tail -n 1 | sed 's/^paint: /paint:    /'
win=$(xdotool search --name '^PARTIKUM 09/2025$' | head -n1)
xdotool windowfocus --sync "$win" mousemove --window "$win" 883 644 click 1
sleep 1
xdotool key n
xdotool mousemove --window "$win" 300 300
sleep 2
read -r _ nfps ncpu nxcpu < <(measure)

awk -v w="$wfps" -v n="$nfps" -v wc="$wcpu" -v xc="$xcpu" -v nc="$ncpu" -v nx="$nxcpu" 'BEGIN {
    dw = 1000 / w - 1000 / n; dc = wc + xc - nc - nx
    printf "painting: %.3f ms of a %.3f ms frame by wall clock (%.0f %%); %.3f of %.3f ms processor, program + X server (%.0f %%)\n",
           dw, 1000 / w, 100 * dw * w / 1000, dc, wc + xc, 100 * dc / (wc + xc)
    printf "nothing:  %.1f frames/s; processor per frame: program %.3f ms, X server %.3f ms\n", n, nc, nx }'
printf "window:   %d frames, %.1f frames/s = %.0f MD steps/s; processor per frame: program %.3f ms, X server %.3f ms\n" \
    "$frames" "$wfps" "$(awk -v f="$wfps" 'BEGIN { print 10 * f }')" "$wcpu" "$xcpu"

kill "$apid"; wait "$apid" 2>/dev/null
kill "$xpid"; wait "$xpid" 2>/dev/null

# headless: the runner twice (before the window's figures are compared, a
# busy machine may have changed), averaged
hframes=$((frames + 100))
headless() {
    /usr/bin/time -f "%U %S" -o "$work/time.txt" taskset -c "$core" "$batch" "$@" --frames="$hframes" -Z1 \
        >/dev/null 2>"$work/batch.txt" || { cat "$work/batch.txt" >&2; return 1; }
    awk -v n="$hframes" -v f="$(sed -n 's/.* \([0-9.]*\) frames per second.*/\1/p' "$work/batch.txt")" \
        '{ printf "%.2f %.3f\n", f, 1000 * ($1 + $2) / n }' "$work/time.txt"
}
read -r h1 c1 < <(headless "$@") || exit 1
read -r h2 c2 < <(headless "$@") || exit 1
hfps=$(awk -v a="$h1" -v b="$h2" 'BEGIN { printf "%.2f", (a + b) / 2 }')
hcpu=$(awk -v a="$c1" -v b="$c2" 'BEGIN { printf "%.3f", (a + b) / 2 }')
printf "headless: %d frames, %.1f frames/s = %.0f MD steps/s (runs %s, %s); processor per frame: %.3f ms\n" \
    "$hframes" "$hfps" "$(awk -v f="$hfps" 'BEGIN { print 10 * f }')" "$h1" "$h2" "$hcpu"
awk -v w="$wfps" -v h="$hfps" -v wc="$wcpu" -v hc="$hcpu" \
    'BEGIN { printf "ratio:    window / headless MD steps per second: %.0f %% by wall clock, %.0f %% by processor time\n", 100 * w / h, 100 * hc / wc }'
