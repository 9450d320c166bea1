#!/usr/bin/env bash
# Soak run (not part of CI): every prepared system through the headless runner
# for many frames at maximum speed, recording all the time.
#
#   bench/soak.sh [BATCH] [FRAMES] [JOBS]
#     BATCH   the runner (default build/partikum-batch)
#     FRAMES  frames per system (default 20000)
#     JOBS    systems run at the same time (default: number of cores)
#
# For each system -I0 ... -I16 it reports
#   frames    frames run (from the runner's own timing line)
#   failures  frames in which molecular dynamics failed (the runner's debug
#             lines "MDerror:"; several particles outside in one frame are one
#             failure), and whether the run is back in molecular dynamics
#             after the last one ("recovered": a later block ran an MD method)
#   nonfinite block lines and lines of the protocol and CSV files (statistics,
#             convergence profiles and the distribution of each system) holding a
#             nan or inf (must be 0)
#   rss       resident memory of the runner in MB: early (after 2 s), peak;
#             flat memory means peak ~ early
# and exits with status 1 when any system has a non-finite value, a crash, a
# failure not recovered or memory that grew by more than 20 MB.
#
# SOAK_ARGS adds program options to every run, e.g. SOAK_ARGS=-N3000 for the
# largest systems (runs whose configuration sets N keep their own N).
#
# The runner is started with -D1000000000: debug mode, so that failures are
# written to standard error, with the periodic timing report never due.
set -u
BATCH=$(realpath "${1:-build/partikum-batch}")
FRAMES=${2:-20000}
JOBS=${3:-$(nproc)}
OUT=$(mktemp -d /tmp/partikum_soak.XXXXXX)
SOAK_ARGS=${SOAK_ARGS:-}
echo "soak: $FRAMES frames per system, $JOBS at a time, options ${SOAK_ARGS:-none}, files in $OUT"

one() {
    local i=$1 dir=$OUT/I$1
    mkdir -p "$dir" && cd "$dir" || return 1
    "$BATCH" -D1000000000 -Z$((1000 + i)) -I"$i" ${SOAK_ARGS:-} -Pspeed=11.2 --frames="$FRAMES" --record --include=both \
        >blocks.txt 2>stderr.txt &
    local pid=$! start=$SECONDS early=0 peak=0 rss
    while kill -0 $pid 2>/dev/null; do
        rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null)
        if [ -n "$rss" ]; then
            [ "$rss" -gt "$peak" ] && peak=$rss
            [ "$early" -eq 0 ] && [ $((SECONDS - start)) -ge 2 ] && early=$rss
        fi
        sleep 0.2
    done
    wait $pid
    echo "$?" >status.txt
    [ "$early" -eq 0 ] && early=$peak
    echo "$early $peak" >rss.txt
}
export -f one
export BATCH FRAMES OUT SOAK_ARGS
seq 0 16 | xargs -P "$JOBS" -I{} bash -c 'one {}'

bad=0
tframes=0 tfails=0 maxpeak=0 maxgrowth=0
printf '%-4s %7s %9s %10s %9s %8s %8s %7s\n' sys frames failures recovered nonfinite rss0/MB peak/MB status
for i in $(seq 0 16); do
    d=$OUT/I$i
    frames=$(sed -n 's/^partikum-batch: \([0-9]*\) frames in.*/\1/p' "$d/stderr.txt")
    # failures: ticks (delimited by the debug line "repeat_timeout:") with an MDerror line
    fails=$(awk '/^MDerror/ {hit=1} /^repeat_timeout/ {if (hit) n++; hit=0} END {print n+0}' "$d/stderr.txt")
    # the method column of the block lines (m > 3 is molecular dynamics)
    lastmd=$(awk '$1 ~ /^[0-9.]+$/ && NF >= 9 {if ($2 > 3) md = 1; else md = 0} END {print md+0}' "$d/blocks.txt")
    usesmd=$(awk '$1 ~ /^[0-9.]+$/ && NF >= 9 && $2 > 3 {n++} END {print n+0}' "$d/blocks.txt")
    rec=yes
    [ "$fails" -gt 0 ] && [ "$lastmd" -eq 0 ] && [ "$usesmd" -gt 0 ] && rec=NO
    [ "$fails" -eq 0 ] && rec=-
    nonfin=$(cat "$d/blocks.txt" "$d"/partikum*.txt "$d"/partikum*.csv 2>/dev/null |
             grep -ciE '(^|[^a-z])(nan|inf)([^a-z]|$)')
    read -r early peak <"$d/rss.txt"
    st=$(cat "$d/status.txt")
    printf '%-4s %7s %9s %10s %9s %8.1f %8.1f %7s\n' "I$i" "${frames:-?}" "$fails" "$rec" "$nonfin" \
        "$(echo "$early/1024" | bc -l)" "$(echo "$peak/1024" | bc -l)" "$st"
    tframes=$((tframes + ${frames:-0})) tfails=$((tfails + fails))
    [ "$peak" -gt "$maxpeak" ] && maxpeak=$peak
    [ $((peak - early)) -gt "$maxgrowth" ] && maxgrowth=$((peak - early))
    if [ "$st" != 0 ] || [ "$nonfin" != 0 ] || [ "$rec" = NO ] || [ "$frames" != "$FRAMES" ] ||
       [ $((peak - early)) -gt 20480 ]; then bad=1; fi
done
printf 'total: %d frames, %d MD failures, largest peak %.1f MB, largest growth %.1f MB\n' "$tframes" \
    "$tfails" "$(echo "$maxpeak/1024" | bc -l)" "$(echo "$maxgrowth/1024" | bc -l)"
[ $bad -eq 0 ] && echo "soak: passed" || echo "soak: FAILED (files in $OUT)"
exit $bad
