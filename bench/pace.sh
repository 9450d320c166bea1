#!/usr/bin/env bash
# The speed figures of the headless runner, side by side: each pair of runs
# alternates within a round (A, B, A, B, ...) so that a change of the
# machine's load hits both, every run pinned with taskset; per figure the
# minimum and the median over the rounds, and for each pair the ratio round
# by round (its minimum and median). Time is the runner's own loop time
# ("K frames in X s" on standard error: start-up excluded), memory the peak
# resident size of the whole process (/usr/bin/time). Every run starts from
# the same equilibrated liquid (prepared first, one file per N).
#
#   bench/pace.sh build/partikum-batch [ROUNDS] [CORES]
#
# ROUNDS default 5; CORES (default 3-6) the processors: the serial runs take
# the first of them, the threaded runs all of them (four, for threads=4).
# The pairs (the periodic Lennard-Jones liquid of -I10, MD Bussi, rho 0.73, T 0.7):
#   stride      N = 3000, steps per second at stride 1 against stride 10 (no graph)
#   rdf         N = 3000, stride 10, the RDF shown (show=7) against not (show=0)
#   threads     threads=4 against threads=1, N = 3000 and N = 24000
#   size        ns per particle-step at N = 24000 and 100000 against N = 3000
# and alone: MC (Metropolis NVT) ns per trial move at N = 3000, peak memory.
set -u
[ $# -ge 1 ] || { sed -n '2,19p' "$0"; exit 2; }
B=$(readlink -f "$1"); ROUNDS=${2:-5}; CORES=${3:-3-6}
ONE=${CORES%%[-,]*}
OUT=$(mktemp /tmp/partikum-pace-XXXXXX); LIQ=$(mktemp -d /tmp/partikum-liquid-XXXXXX)

# The liquids, prepared once: the start of -I10 (Monte Carlo, then its own
# switch to MD Bussi) at rho 0.73, T 0.7, 100 frames; every run starts from them.
for n in 3000 24000 100000; do
    "$B" -I10 -N$n -Z7 -Prho=0.73,T=0.7 --frames=100 --save="$LIQ/$n.sim" >/dev/null 2>&1
done

# one run: NAME CORES FRAMES STEPS_PER_FRAME N ARGS...; appends "NAME seconds steps N peak-KB"
one() {
    local name=$1 cores=$2 frames=$3 per=$4 n=$5; shift 5
    local err s kb
    err=$( { /usr/bin/time -f "peak %M" taskset -c "$cores" "$B" "$LIQ/$n.sim" -Z7 --frames="$frames" "$@" \
        >/dev/null; } 2>&1)
    s=$(echo "$err" | sed -n 's/.* frames in \([0-9.]*\) s.*/\1/p' | tail -1)
    kb=$(echo "$err" | sed -n 's/^peak \([0-9]*\)/\1/p' | tail -1)
    echo "$name $s $((frames * per)) $n $kb" >>"$OUT"
}
for round in $(seq "$ROUNDS"); do
    one stride1 "$ONE" 1000 1 3000 -Pspeed=1,show=0
    one stride10 "$ONE" 200 10 3000 -Pspeed=11.2,show=0
    one rdf_shown "$ONE" 200 10 3000 -Pspeed=11.2,show=7
    one rdf_not "$ONE" 200 10 3000 -Pspeed=11.2,show=0
    one t4_3000 "$CORES" 200 10 3000 -Pspeed=11.2,show=0 --threads=4
    one t1_3000 "$ONE" 200 10 3000 -Pspeed=11.2,show=0 --threads=1
    one t4_24000 "$CORES" 30 10 24000 -Pspeed=11.2,show=0 --threads=4
    one t1_24000 "$ONE" 30 10 24000 -Pspeed=11.2,show=0 --threads=1
    one n3000 "$ONE" 200 10 3000 -Pspeed=11.2,show=0
    one n24000 "$ONE" 30 10 24000 -Pspeed=11.2,show=0
    one n100000 "$ONE" 8 10 100000 -Pspeed=11.2,show=0
    one mc3000 "$ONE" 100 10 3000 -Pspeed=11.2,show=0,method=2
done
/usr/bin/python3 - "$OUT" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)   # name -> [(seconds, steps, N, kb)] in round order
for line in open(sys.argv[1]):
    name, s, steps, n, kb = line.split()
    runs[name].append((float(s), int(steps), int(n), int(kb or 0)))
def rate(name, frames, per_frame):  # steps per second of each round
    return [frames * per_frame / s for s, st, n, kb in runs[name]]
def line(label, xs, unit):
    print(f"| {label} | {min(xs):.4g} | {statistics.median(xs):.4g} | {unit} |")
def ratio(label, a, b):
    r = [x / y for x, y in zip(a, b)]
    print(f"| {label} | {min(r):.3f} | {statistics.median(r):.3f} | ratio round by round |")
frames = {"stride1": (1000, 1), "stride10": (200, 10), "rdf_shown": (200, 10), "rdf_not": (200, 10),
          "t4_3000": (200, 10), "t1_3000": (200, 10), "t4_24000": (30, 10), "t1_24000": (30, 10),
          "n3000": (200, 10), "n24000": (30, 10), "n100000": (8, 10), "mc3000": (100, 10)}
sps = {k: rate(k, *frames[k]) for k in frames if k in runs}
nsps = {k: [1e9 / (x * runs[k][0][2]) for x in sps[k]] for k in sps}
print("| figure | min | median | unit |\n|---|---|---|---|")
for k in ["stride1", "stride10", "rdf_shown", "rdf_not", "t1_3000", "t4_3000", "t1_24000", "t4_24000"]:
    line(k + " steps/s", sps[k], "MD steps per second")
for k in ["n3000", "n24000", "n100000"]:
    line(k + " cost", nsps[k], "ns per particle-step")
line("MC N=3000", nsps["mc3000"], "ns per trial move")
ratio("stride 1 / stride 10 (steps/s)", sps["stride1"], sps["stride10"])
ratio("RDF shown / not shown", sps["rdf_shown"], sps["rdf_not"])
ratio("threads=4 / threads=1, N=3000", sps["t4_3000"], sps["t1_3000"])
ratio("threads=4 / threads=1, N=24000", sps["t4_24000"], sps["t1_24000"])
ratio("cost N=24000 / N=3000", nsps["n24000"], nsps["n3000"])
ratio("cost N=100000 / N=3000", nsps["n100000"], nsps["n3000"])
for k in ["n3000", "n24000", "n100000"]:
    kb = [x[3] for x in runs[k]]
    print(f"| peak memory {k} | {min(kb) / 1024:.1f} | {statistics.median(kb) / 1024:.1f} | MB |")
kb = {k: statistics.median(x[3] for x in runs[k]) for k in ["n3000", "n100000"]}
print(f"| memory per particle (100000 against 3000) | | {1024 * (kb['n100000'] - kb['n3000']) / 97000:.0f} | bytes |")
PY
rm -rf "$OUT" "$LIQ"
