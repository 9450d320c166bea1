#!/usr/bin/env bash
# The window against the headless runner at maximum speed:
#   bench/gui_frame.sh build/partikum [SECONDS] [PROGRAM OPTIONS...]
# default options: -I10 -N3000 -Pspeed=11.2,show=7 (the periodic liquid, MD
# with its barostat, RDF shown, colour mode Neighbors, stride 10, painting
# on). The window runs on a private X server (Xvfb), pinned to one core
# (CORE, default 5) with debug timing (-D100); after a start-up of 200
# ticks its frames are counted for SECONDS (default 10). The headless runner
# (partikum-batch beside the program) then runs as many frames of the same
# system on the same core.
#
# Reported:
#   paint:   the window's own split of a tick (simulation, painting, rest),
#            averaged over its last reports
#   window   frames per second, MD steps per second (10 a frame), processor
#            time of the program and of the X server per frame
#   headless the same for the runner
#   ratio    window MD steps per second / headless, by wall clock and by
#            processor time (the second is what the machine's load leaves
#            alone: on a busy machine both runs wait for the core)
# A machine with other work on CORE gives noisy wall-clock figures: compare
# the processor-time ratio.
set -u
prog=$(realpath "$1"); secs=${2:-10}; shift 2 2>/dev/null || shift
[ $# -gt 0 ] || set -- -I10 -N3000 -Pspeed=11.2,show=7
core=${CORE:-5}
batch="$(dirname "$prog")/partikum-batch"
work=$(mktemp -d "${TMPDIR:-/tmp}/partikum-frame.XXXXXX")
trap 'rm -rf "$work"' EXIT
tck=$(getconf CLK_TCK)
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 9>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
(cd "$work" && exec taskset -c "$core" "$prog" "$@" -D100 >"$work/out.txt" 2>"$work/err.txt") &
apid=$!
ticks() { grep -ac '^repeat_timeout:' "$work/err.txt"; }
for _ in $(seq 600); do [ "$(ticks)" -ge 200 ] && break; sleep 0.1; done
t0=$(date +%s.%N); n0=$(ticks); c0=$(cputicks "$apid"); x0=$(cputicks "$xpid")
sleep "$secs"
t1=$(date +%s.%N); n1=$(ticks); c1=$(cputicks "$apid"); x1=$(cputicks "$xpid")
kill "$apid"; wait "$apid" 2>/dev/null
kill "$xpid"; wait "$xpid" 2>/dev/null

grep -a '^paint:' "$work/err.txt" | tail -n 20 | awk '
    { for (i = 1; i <= NF; i++) { if ($i == "tick") t += $(i + 1); if ($i == "simulation") s += $(i + 1);
                                  if ($i == "painting" && $(i + 1) ~ /^[0-9.]+$/) p += $(i + 1);
                                  if ($i == "rest") r += $(i + 1); if ($i == "of") { np += $(i - 1); nf += $(i + 1) } }
      n++ }
    END { if (n) printf "paint:    tick %.3f ms = simulation %.3f + painting %.3f + rest %.3f ms; painting %.1f %% of the time, %d of %d frames painted\n",
                         t / n, s / n, p / n, r / n, 100 * p / t, np, nf }'

frames=$((n1 - n0))
read -r wfps wcpu xcpu < <(awk -v n="$frames" -v t0="$t0" -v t1="$t1" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v k="$tck" \
    'BEGIN { printf "%.1f %.3f %.3f\n", n / (t1 - t0), 1000 * c / k / n, 1000 * x / k / n }')
printf "window:   %d frames, %.1f frames/s = %.0f MD steps/s; processor per frame: program %.3f ms, X server %.3f ms\n" \
    "$frames" "$wfps" "$(awk -v f="$wfps" 'BEGIN { print 10 * f }')" "$wcpu" "$xcpu"

mkdir "$work/batch"
/usr/bin/time -f "%U %S" -o "$work/time.txt" taskset -c "$core" "$batch" "$@" --frames="$((frames + 200))" \
    >/dev/null 2>"$work/batch.txt" -Z1 || { cat "$work/batch.txt"; exit 1; }
hfps=$(sed -n 's/.* \([0-9.]*\) frames per second.*/\1/p' "$work/batch.txt")
hcpu=$(awk -v n="$((frames + 200))" '{ printf "%.3f", 1000 * ($1 + $2) / n }' "$work/time.txt")
printf "headless: %d frames, %.1f frames/s = %.0f MD steps/s; processor per frame: %.3f ms\n" \
    "$((frames + 200))" "$hfps" "$(awk -v f="$hfps" 'BEGIN { print 10 * f }')" "$hcpu"
awk -v w="$wfps" -v h="$hfps" -v wc="$wcpu" -v hc="$hcpu" \
    'BEGIN { printf "ratio:    window / headless MD steps per second: %.0f %% by wall clock, %.0f %% by processor time\n", 100 * w / h, 100 * hc / wc }'
