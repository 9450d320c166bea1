#!/usr/bin/env bash
# The MD and MC benchmarks of two builds side by side: rounds interleaved
# (old, new, old, new, ...) so that a change of the machine's load hits both,
# and the minimum processor time of each benchmark over the rounds.
#
#   bench/pair_bench.sh OLD/build NEW/build [ROUNDS]      (on an idle core:
#   taskset -c 3 bench/pair_bench.sh ...)
set -u
[ $# -ge 2 ] || { sed -n '2,7p' "$0"; exit 2; }
OLD=$1; NEW=$2; ROUNDS=${3:-8}; OUT=$(mktemp /tmp/partikum-pair-XXXXXX.csv)
for round in $(seq "$ROUNDS"); do
    for pf in bench_engine:BM_MDstep bench_engine:BM_MCsweep bench_perf:BM_MD/ bench_perf:BM_MC/cells; do
        prog=${pf%%:*}; filter=${pf#*:}
        for side in old new; do
            d=$OLD; [ $side = new ] && d=$NEW
            "$d/$prog" --benchmark_filter="$filter" --benchmark_min_time=0.15 --benchmark_format=csv 2>/dev/null |
                grep '^"' | awk -F, -v s=$side '{print s","$1","$4}' >>"$OUT"
        done
    done
done
/usr/bin/python3 - "$OUT" <<'PY'
import collections, csv, sys
best = collections.defaultdict(dict)
for side, name, cpu in csv.reader(open(sys.argv[1])):
    best[name][side] = min(float(cpu), best[name].get(side, float("inf")))
print("| benchmark | old | new | change |\n|---|---|---|---|")
for name, d in best.items():
    if "old" in d and "new" in d:
        print(f"| {name.strip(chr(34))} | {d['old']:.4g} | {d['new']:.4g} | {100 * (d['new'] / d['old'] - 1):+.1f} % |")
PY
rm -f "$OUT"
