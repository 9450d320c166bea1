#!/usr/bin/env bash
# Molecular dynamics steps per second of partikum-batch beside LAMMPS (the
# Debian package's `lmp`), the same system in both: the equilibrated
# Lennard-Jones liquid of -I10 (rho 0.73, T 0.7, periodic), handed over with
# the program's own export (--export-lammps: the configuration with its
# velocities and the pair potential as LAMMPS' linear table), plain NVE, the
# same time step dt = 0.0178, energy and pressure measured every tenth step
# (stride 10 here, `thermo 10` there). Both on one pinned core, one thread.
#
#   bench/vs_lammps.sh build/partikum-batch [ROUNDS] [CORE]
#
# ROUNDS (default 5) rounds, each running both programs for N = 300, 1000,
# 3000 one after the other (so that a change of the machine's load hits
# both); CORE (default 3) the processor. LAMMPS gets its fastest neighbour
# settings, chosen per N by a first pass over the skins below (each list
# checked every step, rebuilt when a particle has moved half the skin).
# Time is each program's own loop time: partikum-batch's "frames in X s" and
# LAMMPS' "Loop time", start-up and reading excluded. Printed: min and
# median steps per second of each, and the ratio round by round.
set -u
[ $# -ge 1 ] || { sed -n '2,19p' "$0"; exit 2; }
B=$(readlink -f "$1"); ROUNDS=${2:-5}; CORE=${3:-3}
command -v lmp >/dev/null || { echo "no lmp (Debian package lammps)" >&2; exit 2; }
W=$(mktemp -d /tmp/partikum-vs-lammps-XXXXXX); OUT=$W/runs
SIZES="300 1000 3000"
SKINS="0.3 0.5 0.7 0.9 1.1"
DT=0.0178
steps() { case $1 in 300) echo 30000 ;; 1000) echo 10000 ;; *) echo 4000 ;; esac; }
export OMP_NUM_THREADS=1

# The liquids and their hand-over, once per N.
for n in $SIZES; do
    mkdir -p "$W/$n"
    "$B" -I10 -N$n -Z7 -Prho=0.73,T=0.7 --frames=100 --save="$W/$n/liquid.sim" >/dev/null 2>&1
    (cd "$W/$n" && "$B" liquid.sim -Z7 -Pmethod=4,dt=$DT -Olmp --export-lammps >/dev/null 2>&1)
    [ -s "$W/$n/lmp-lammps.in" ] || { echo "no export for N=$n" >&2; exit 1; }
done

# The LAMMPS input with a given skin: the export's, energy and pressure every tenth step.
lammps_in() {  # N SKIN -> file name
    local f=$W/$1/skin$2.in
    sed -e "s/^neighbor .*/neighbor $2 bin/" \
        -e "s/^neigh_modify .*/neigh_modify every 1 delay 0 check yes/" \
        -e "s/^thermo [0-9]*/thermo 10/" "$W/$1/lmp-lammps.in" >"$f"
    echo "$f"
}
lammps_sps() {  # N SKIN STEPS -> steps per second
    local in; in=$(lammps_in "$1" "$2")
    (cd "$W/$1" && taskset -c "$CORE" lmp -in "$in" -var nsteps "$3" -log none -screen "$W/screen" \
        -nocite >/dev/null 2>&1)
    awk -v s="$3" '/^Loop time of/ {print s / $4}' "$W/screen"
}
partikum_sps() {  # N STEPS -> steps per second
    local frames=$(($2 / 10)) t
    t=$(cd "$W/$1" && taskset -c "$CORE" "$B" liquid.sim -Z7 -Pmethod=4,dt=$DT,speed=11.2,show=0 \
        --frames=$frames 2>&1 >/dev/null | sed -n 's/.* frames in \([0-9.]*\) s.*/\1/p' | tail -1)
    awk -v s="$2" -v t="$t" 'BEGIN {print s / t}'
}

# LAMMPS' best skin per N (a short run each).
declare -A BEST
for n in $SIZES; do
    best=0
    for sk in $SKINS; do
        r=$(lammps_sps "$n" "$sk" $(( $(steps "$n") / 4 )))
        echo "calibration N=$n skin=$sk: $r steps/s" >&2
        if awk -v a="$r" -v b="$best" 'BEGIN {exit !(a > b)}'; then best=$r; BEST[$n]=$sk; fi
    done
done

for round in $(seq "$ROUNDS"); do
    for n in $SIZES; do
        s=$(steps "$n")
        echo "partikum $n $(partikum_sps "$n" "$s")" >>"$OUT"
        echo "lammps $n $(lammps_sps "$n" "${BEST[$n]}" "$s")" >>"$OUT"
    done
done

/usr/bin/python3 - "$OUT" "${BEST[300]}" "${BEST[1000]}" "${BEST[3000]}" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    prog, n, sps = line.split()
    runs[(prog, int(n))].append(float(sps))
skins = dict(zip((300, 1000, 3000), sys.argv[2:5]))
print("| N | partikum steps/s min | median | LAMMPS steps/s min | median | LAMMPS skin | ratio min | ratio median |")
print("|---|---|---|---|---|---|---|---|")
for n in (300, 1000, 3000):
    p, l = runs[("partikum", n)], runs[("lammps", n)]
    r = [a / b for a, b in zip(p, l)]
    print(f"| {n} | {min(p):.0f} | {statistics.median(p):.0f} | {min(l):.0f} | {statistics.median(l):.0f} "
          f"| {skins[n]} | {min(r):.2f} | {statistics.median(r):.2f} |")
PY
rm -rf "$W"
