#!/usr/bin/env python3
"""The WebAssembly runner beside the native one: the same runs (five prepared
systems, three methods, one seed) with both, their files compared.

Both builds compute in IEEE double with the same operations in the same
order; only the mathematical library differs (exp, log, sin, cos, pow of
the C library each platform ships). A run stays byte-identical as long as
those agree; once one result differs in its last bit the trajectories part,
slowly at first, as trajectories of a chaotic system do. So this checks:
  - every run writes the same set of files with both builds,
  - the first block printed is the same (set-up, first steps),
  - every averaged quantity of the protocol agrees within 5 combined
    standard errors (the two runs share their start, so this is loose),
and prints, per run, how many block lines are identical and whether all
files are.

  agree.py NATIVE/partikum-batch WASM/partikum-batch [FRAMES]
"""
import math
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SYSTEMS = [0, 3, 6, 10, 11]  # gas, vapour-liquid, liquid, periodic liquid, crystal
METHODS = [2, 4, 10]         # Metropolis MC, NVE MD, Bussi MD
STAT = re.compile(r"^(\S+) = (\S+) ± (\S+)")


def run(batch, folder, system, method, frames, extra=()):
    """One recorded run in a new folder, its standard output kept there as
    the file stdout; extra: further options. Returns the exit status."""
    os.makedirs(folder)
    args = [batch, "-Z7", f"-I{system}", f"--method={method}", f"--frames={frames}",
            "--record", "--include=both", "--save=end.sim", *extra]
    p = subprocess.run(args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=240)
    with open(os.path.join(folder, "stdout"), "wb") as f:
        f.write(p.stdout)
    return p.returncode


def files(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def stats(protocol):
    got = {}
    for line in protocol.decode("utf-8", "replace").splitlines():
        m = STAT.match(line)
        if m and m.group(1) not in got:
            try:
                got[m.group(1)] = (float(m.group(2)), float(m.group(3)))
            except ValueError:
                pass
    return got


def block_lines(stdout):
    return [l for l in stdout.decode("utf-8", "replace").splitlines() if l and not l.startswith("#")]


def main():
    native, wasm = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 150
    work = tempfile.mkdtemp(prefix="partikum-agree-")
    cases = [(s, m) for s in SYSTEMS for m in METHODS]
    jobs = []
    with ThreadPoolExecutor(max_workers=4) as pool:
        for s, m in cases:
            for kind, b in (("native", native), ("wasm", wasm)):
                jobs.append(pool.submit(run, b, f"{work}/{kind}/I{s}_m{m}", s, m, frames))
        codes = [j.result() for j in jobs]
    faults = []
    identical = 0
    print(f"{'run':10} {'files':9} {'same block lines':>16} {'max |diff|/sigma':>17}")
    for k, (s, m) in enumerate(cases):
        name = f"I{s}_m{m}"
        if codes[2 * k] != 0 or codes[2 * k + 1] != 0:
            faults.append(f"{name}: exit status native {codes[2 * k]}, wasm {codes[2 * k + 1]}")
            continue
        a, b = files(f"{work}/native/{name}"), files(f"{work}/wasm/{name}")
        if sorted(a) != sorted(b):
            faults.append(f"{name}: files {sorted(a)} and {sorted(b)}")
            continue
        same_files = all(a[f] == b[f] for f in a)
        identical += same_files
        la, lb = block_lines(a["stdout"]), block_lines(b["stdout"])
        same = 0
        while same < min(len(la), len(lb)) and la[same] == lb[same]:
            same += 1
        if not la or same == 0:
            faults.append(f"{name}: the first block differs")
        worst = 0.0
        sa, sb = stats(a["partikum.txt"]), stats(b["partikum.txt"])
        for q, (ma, ea) in sa.items():
            if q not in sb:
                faults.append(f"{name}: {q} only in the native protocol")
                continue
            mb, eb = sb[q]
            sigma = math.hypot(ea, eb)
            d = abs(ma - mb)
            if d == 0:
                continue
            z = d / sigma if sigma > 0 else math.inf
            worst = max(worst, z)
            if z > 5:
                faults.append(f"{name}: {q} = {ma} and {mb} (± {ea}, {eb})")
        print(f"{name:10} {'identical' if same_files else 'differ':9} {same:>7} of {len(la):<6} {worst:>17.3g}")
    print(f"{identical} of {len(cases)} runs byte-identical in every file (work in {work})")
    return verdict(work, faults)


def verdict(work, faults):
    """Says the faults; without any the work folder goes. The exit status."""
    for f in faults:
        print("FAULT", f)
    if not faults:
        subprocess.run(["rm", "-rf", work])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
