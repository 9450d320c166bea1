#!/usr/bin/env bash
# MD steps per second of the default and the reproducible arithmetic, native
# and (when the WebAssembly runner is built) under node, at N = 300 and 3000:
# whole runs of the runner (the periodic liquid under MD/NVE, with its
# measurement), rounds interleaved so that a change of the machine's load
# hits every variant, the median of the rounds.
#
#   bench/arith_speed.sh [BUILD] [ROUNDS]        (BUILD default build; on an
#   idle core: taskset -c 3 bench/arith_speed.sh)
set -u
B=$(readlink -f "${1:-build}"); ROUNDS=${2:-5}
NATIVE=$B/partikum-batch; WASM=$B/wasm/partikum-batch
[ -x "$NATIVE" ] || { sed -n '2,10p' "$0"; exit 2; }
variants=("default:$NATIVE:" "reproducible:$NATIVE:--reproducible" "portable:$NATIVE:--reproducible --no-vector")
[ -x "$WASM" ] && variants+=("wasm-reproducible:$WASM:--reproducible")
W=$(mktemp -d /tmp/partikum-arith-XXXXXX)
# steps per second of one run: the frames of the runner's timing line times the stride (3 steps per frame)
rate() {  # rate N FRAMES BATCH OPTIONS...
    local n=$1 frames=$2 b=$3; shift 3
    (cd "$W" && "$b" -Z7 -I10 -N"$n" --method=4 --frames="$frames" "$@" 2>&1 >/dev/null) |
        awk '/frames in/ {printf "%.0f\n", 3 * $2 / $5}'
}
for n in 300 3000; do
    frames=$((n == 300 ? 3000 : 400))
    for round in $(seq "$ROUNDS"); do
        for v in "${variants[@]}"; do
            IFS=: read -r name b opts <<<"$v"
            # shellcheck disable=SC2086
            echo "$n $name $(rate "$n" "$frames" "$b" $opts)" >>"$W/rates"
        done
    done
done
printf '%-6s %-20s %12s\n' N arithmetic "MD steps/s"
for n in 300 3000; do
    for v in "${variants[@]}"; do
        name=${v%%:*}
        grep "^$n $name " "$W/rates" | awk '{print $3}' | sort -n |
            awk -v n="$n" -v v="$name" '{a[NR]=$1} END {printf "%-6s %-20s %12s\n", n, v, a[int((NR+1)/2)]}'
    done
done
rm -rf "$W"
