"""PARTIKUM from Python: 2D disks by Monte Carlo and molecular dynamics.

The same simulation core as the PARTIKUM window and the headless runner
partikum-batch, driven from Python: the frames of the simulation cycle,
the command language of the "cmd:" field, the recording with its block
averages and standard errors, the measurement protocol and CSV files, the
.sim configuration files and the LAMMPS export. Reduced units throughout
(sigma = epsilon = m = k = 1, "volume" is area).

A simulation::

    import partikum
    with partikum.Simulation("periodic liquid", N=500, seed=7) as sim:
        sim["T"] = 0.7                 # any name of the command language
        sim.method = 2                 # Method menu: Metropolis NVT
        sim.run(500)                   # equilibrate
        rec = sim.record(2000, include="dp")
        print(rec.stats["Pvir"])       # (mean, standard error)
        rec.distribution.plot(x="r", y="RDF")
        rec.save()                     # partikum.txt, partikum.csv, ...

The core's state is program-wide: one Simulation at a time per process.
Making a new one closes the open one (with a PartikumWarning, so a notebook
cell can run again); close() it or use a with block to end it quietly.
partikum.scan runs one Simulation in each of several processes at once::

    def pressure(rho):
        with partikum.Simulation("periodic liquid", N=300, seed=1) as sim:
            sim["rho"] = rho
            sim["T"] = 0.7
            sim.run(300)
            return sim.record(1000).stats["Pvir"]

    results = partikum.scan(pressure, [0.1, 0.2, 0.3, 0.4])

Contents: Simulation, Recording, scan, read_summary (a summary CSV as a
numeric DataFrame), ALIASES (file names that stand for Python's), SYSTEMS (the prepared systems of the
Prepare menu by number), METHODS (the methods of the Method menu by
number), Method and Show (the Method and Show menus as enums; methods
may also be named "bussi", "nose-hoover", "langevin", ...), COMMANDS (the
names of the command language, each also a property), MOLSIZES and
COLORMODES (the view's choices), current() (the open
Simulation, if any), the exceptions SimFileError and ScanError and the
warning category PartikumWarning.
"""

import sys as _sys

try:
    import numpy as _numpy  # noqa: F401  (the core hands its arrays over as numpy's)
except ImportError as _e:
    raise ImportError(
        f"partikum needs numpy, which this interpreter ({_sys.executable}, Python "
        f"{_sys.version.split()[0]}) cannot import ({_e}): install numpy into this environment "
        "(pip install numpy; for Debian's /usr/bin/python3: apt install python3-numpy)",
        name="numpy",
    ) from None
try:
    from . import _core
except ImportError as _e:
    raise ImportError(
        f"the compiled core of partikum cannot be loaded by this interpreter ({_sys.executable}, Python "
        f"{_sys.version.split()[0]}): {_e}. It is built for one interpreter: install partikum into this "
        "environment from the source tree with 'pip install .' (see the README, \"Python in your own "
        "environment\")"
    ) from None
from ._simulation import (
    COLORMODES,
    COMMANDS,
    MOLSIZES,
    METHODS,
    SYSTEMS,
    Method,
    Show,
    PartikumWarning,
    SimFileError,
    Simulation,
    current,
)
from ._recording import ALIASES, Recording
from ._files import read_summary
from ._lab import lab_options
from ._scan import ScanError, scan

__version__ = _core.VERSION  # the version of the program and the Debian package

# The public names belong to the package (help and error messages say
# partikum.Simulation, not the file it is written in).
for _obj in (Simulation, Recording, scan, read_summary, current, SimFileError, ScanError, PartikumWarning, Method, Show):
    _obj.__module__ = __name__
del _obj

__all__ = [
    "Simulation",
    "Recording",
    "scan",
    "read_summary",
    "lab_options",
    "current",
    "ALIASES",
    "SYSTEMS",
    "METHODS",
    "COMMANDS",
    "MOLSIZES",
    "COLORMODES",
    "Method",
    "Show",
    "SimFileError",
    "ScanError",
    "PartikumWarning",
]
