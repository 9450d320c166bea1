#!/usr/bin/env python3
"""The reproducible arithmetic: the native runner and the WebAssembly runner
under node write byte-identical files (protocol, CSV tables, the saved
.sim, standard output) for the same seed and options, with the native
vector loops allowed and with them switched off.

Ten runs: five prepared systems, each under Metropolis MC and Bussi MD,
300 frames recorded with the profiles and distributions.

  reproducible.py NATIVE/partikum-batch WASM/partikum-batch [FRAMES]
"""
import os
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from agree import SYSTEMS, files, run, verdict  # the systems, the runs, their files, the end

METHODS = [2, 10]            # Metropolis MC, Bussi CSVR MD


def main():
    native, wasm = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    work = tempfile.mkdtemp(prefix="partikum-reproducible-")
    cases = [(s, m) for s in SYSTEMS for m in METHODS]
    common = ["--csv", "--reproducible"]
    builds = [("native", native, common), ("native-novector", native, common + ["--no-vector"]),
              ("wasm", wasm, common)]
    with ThreadPoolExecutor(max_workers=4) as pool:
        jobs = {(kind, s, m): pool.submit(run, b, f"{work}/{kind}/I{s}_m{m}", s, m, frames, extra)
                for kind, b, extra in builds for s, m in cases}
        codes = {k: j.result() for k, j in jobs.items()}
    faults = []
    for s, m in cases:
        name = f"I{s}_m{m}"
        if any(codes[(kind, s, m)] != 0 for kind, _, _ in builds):
            faults.append(f"{name}: exit status " + ", ".join(f"{k} {codes[(k, s, m)]}" for k, _, _ in builds))
            continue
        w = files(f"{work}/wasm/{name}")
        for kind in ("native", "native-novector"):
            a = files(f"{work}/{kind}/{name}")
            if sorted(a) != sorted(w):
                faults.append(f"{name}: {kind} wrote {sorted(a)}, wasm {sorted(w)}")
                continue
            for f in a:
                if a[f] != w[f]:
                    faults.append(f"{name}: {f} of {kind} and wasm differ")
        if b"arith=1 reproducible" not in w.get("partikum.txt", b""):
            faults.append(f"{name}: the protocol does not name the reproducible arithmetic")
    print(f"{len(cases)} runs of {frames} frames, native (vector loops allowed, then off) against wasm:",
          "all files byte-identical" if not faults else f"{len(faults)} faults (work in {work})")
    return verdict(work, faults)


if __name__ == "__main__":
    sys.exit(main())
