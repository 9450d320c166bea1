#!/usr/bin/env bash
# Do two builds give the same numbers? Runs a fixed set of headless runs with
# each of two partikum-batch binaries and compares every file they write
# (protocol text, summary and table CSV files, the final .sim, standard
# output) byte for byte. A change that is not meant to change results must
# leave every run identical on the same kind of processor.
#
#   bench/same_results.sh OLD/partikum-batch NEW/partikum-batch [WORKDIR]
#
# The set: every method (and the prepared start) on all seventeen prepared
# systems; N = 300, 1000, 3000 on three of them; small systems (direct
# loops); a cutoff beyond half the box (image sums); the other force fields;
# a forced cell count; CSV, comma mode and the exports. 200 frames, seed 7.
# About 450 runs per binary: a few minutes on one core.
set -u
[ $# -ge 2 ] || { sed -n '2,13p' "$0"; exit 2; }
OLD=$(readlink -f "$1"); NEW=$(readlink -f "$2"); W=${3:-$(mktemp -d /tmp/partikum-same-XXXXXX)}
for b in "$OLD" "$NEW"; do [ -x "$b" ] || { echo "no program $b" >&2; exit 2; }; done

runs() {  # runs BATCH OUTDIR: the fixed set
    local B=$1 O=$2
    mkdir -p "$O"
    run() {
        local n=$1; shift
        mkdir -p "$O/$n"
        (cd "$O/$n" && "$B" -Z7 -Oprot "$@" --frames=200 --record --include=both --save=end.sim \
            >stdout 2>/dev/null; echo "rc=$?" >>stdout)
    }
    local s m n ff
    for s in $(seq 0 16); do
        for m in $(seq 0 13); do run s${s}_m${m} -I$s --method=$m; done
        run s${s}_none -I$s
    done
    for s in 6 10 15; do for n in 300 1000 3000; do for m in 2 3 4 10 12; do
        run s${s}_N${n}_m${m} -I$s -N$n --method=$m
    done; done; done
    run s10_csv -I10 --method=10 --csv
    run s6_nocsv -I6 --method=10 --no-csv --comma
    run s10_exp -I10 --method=10 --export-ff --export-lammps
    for s in 0 3 6 10 15 16; do for m in $(seq 0 13); do run s${s}_N30_m${m} -I$s -N30 --method=$m; done; done
    for m in 1 2 3 4 5 6 10 11 12 13; do run s10_N40_c6_m${m} -I10 -N40 -Pc=6 --method=$m; done
    for ff in 1 2 3; do for m in 2 3 4 6 10 11 12 13; do
        run s10_ff${ff}_m${m} -I10 -N300 -Pff=$ff --method=$m
        run s6_ff${ff}_m${m} -I6 -N300 -Pff=$ff --method=$m
    done; done
    for m in 2 3 4 10 12; do run s10_nc5_m${m} -I10 -N200 -Pncell=5 --method=$m; done
}
runs "$OLD" "$W/old" & runs "$NEW" "$W/new" & wait
total=0; same=0; differ=()
for d in "$W"/old/*/; do
    n=$(basename "$d"); total=$((total + 1))
    if diff -r -q "$d" "$W/new/$n" >/dev/null 2>&1; then same=$((same + 1)); else differ+=("$n"); fi
done
echo "$same of $total runs identical (files in $W)"
[ ${#differ[@]} -eq 0 ] || { echo "differ: ${differ[*]}"; exit 1; }
