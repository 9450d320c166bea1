"""The Simulation: one PARTIKUM system in this process."""

import enum
import html
import io
import math
import numbers
import operator
import os
import re
import sys
import time
import warnings
import weakref

from . import _core
from ._view import draw_panel, draw_snapshot, picture_axes


def _until_folder_free(attempt):
    """Calls attempt() (a save) until it is not answered "busy" (another
    run is writing its protocol into the folder; the core never waits), at
    most SAVE_WAIT_LIMIT seconds, 5 ms apart. Returns its last answer."""
    start = time.monotonic()
    rc = attempt()
    while rc == _core.SAVE_BUSY and time.monotonic() - start < _core.SAVE_WAIT_LIMIT:
        time.sleep(0.005)
        rc = attempt()
    return rc

# The prepared systems of the Prepare menu, by their number (option -I).
SYSTEMS = (
    "gas",
    "diffusion",
    "gravity",
    "vapour-liquid",
    "slab",
    "nucleation",
    "liquid droplet",
    "two droplets",
    "bubble",
    "capillary",
    "periodic liquid",
    "hexagonal crystal",
    "edge defect",
    "vacancy",
    "interstitial",
    "periodic crystal",
    "vicsek",
)

# The methods of the Method menu by their value, as the protocol names them
# (0 is the automatic start: Metropolis Monte Carlo, then Bussi CSVR).
METHODS = tuple(_core.METHODS)

# The entries of the Method menu, by the same numbers: a method may be named
# by its menu entry as well as by its label of the protocol.
_METHOD_MENU = (
    "Automatic (MC->MD/Bussi CSVR)",
    "Monte Carlo NVE (Creutz)",
    "Monte Carlo NVT (Metropolis)",
    "Monte Carlo NPT (Metropolis)",
    "Molecular Dynamics NVE (microcanonical)",
    "Molecular Dynamics NVT (Berendsen)",
    "Molecular Dynamics NVT (Nosé-Hoover)",
    "Molecular Dynamics NVT (Andersen)",
    "Molecular Dynamics NVT (Maxwell-Boltzmann)",
    "Molecular Dynamics NVT (Langevin)",
    "Molecular Dynamics NVT (Bussi CSVR)",
    "Molecular Dynamics NPT (Berendsen)",
    "Molecular Dynamics NPT (Martyna et al.)",
    "Vicsek with NVT (Langevin)",
)


class Method(enum.IntEnum):
    """The methods of the Method menu by their number (sim.method = Method.BUSSI)."""

    AUTO = 0               # Metropolis first, then Bussi CSVR
    CREUTZ = 1             # Monte Carlo NVE
    METROPOLIS = 2         # Monte Carlo NVT
    METROPOLIS_NPT = 3     # Monte Carlo NPT
    NVE = 4                # molecular dynamics, microcanonical
    BERENDSEN = 5          # MD NVT
    NOSE_HOOVER = 6
    ANDERSEN = 7
    MAXWELL_BOLTZMANN = 8
    LANGEVIN = 9
    BUSSI = 10             # Bussi CSVR
    BERENDSEN_NPT = 11     # MD NPT
    MTK = 12               # MD NPT, Martyna, Tobias and Klein
    VICSEK = 13            # Vicsek with NVT (Langevin)


# Short ASCII names of the methods (compared as _fold does: case, blanks,
# dashes and underscores ignored), beside the enum's own names.
_METHOD_ALIASES = {
    "auto": 0, "automatic": 0,
    "creutz": 1, "mc-nve": 1,
    "metropolis": 2, "mc": 2, "mc-nvt": 2,
    "metropolis-npt": 3, "mc-npt": 3,
    "nve": 4, "md": 4, "md-nve": 4,
    "berendsen": 5,
    "nose-hoover": 6, "nose hoover": 6,
    "andersen": 7,
    "maxwell-boltzmann": 8,
    "langevin": 9,
    "bussi": 10, "csvr": 10, "bussi-csvr": 10,
    "berendsen-npt": 11,
    "mtk": 12, "martyna": 12, "martyna-tobias-klein": 12,
    "vicsek": 13,
}


class Show(enum.IntEnum):
    """The graph choices of the Show menu (sim.show = Show.RDF); the
    distributions RDF ... CAVITY_PROFILE and SPEED are what include="dp"
    records."""

    QUANTITIES = 0
    ENERGY = 1
    TEMPERATURE = 2
    PRESSURE = 3
    VOLUME = 4
    MOMENTUM = 5
    INTERNAL_MOTION = 6
    RDF = 7
    VERTICAL_PROFILE = 8
    DROPLET_PROFILE = 9
    CAVITY_PROFILE = 10
    SPEED = 12             # molecular dynamics only


_DISTRIBUTIONS = (Show.RDF, Show.VERTICAL_PROFILE, Show.DROPLET_PROFILE, Show.CAVITY_PROFILE, Show.SPEED)

# The names of the command language (sim[name], command()). Names are
# compared without regard to case; "tau", "rho" and "qtau" may also be
# written "τ", "ρ", "qτ"; "h" is "dt".
COMMANDS = (
    "T", "tau", "d", "g", "rho", "P", "L", "N", "speed", "block", "dt", "dV",
    "qtau", "wall", "fps", "ff", "c", "a", "b", "trace", "nbr", "ncell", "v",
    "circle", "method", "bc", "show",
)

# Names whose value is a whole number.
_WHOLE = {"N", "stride", "block", "ff", "ncell", "circle", "method", "bc", "Show", "arith"}

_BC_NAMES = ("box", "slit", "periodic")
# Items of the view's choices "molecule size:" and "color mode:".
MOLSIZES = ("real", "small", "dot", "pixel")
COLORMODES = ("black", "one", "y-split", "neighbors", "random", "art", "keep")
_INCLUDE = ("nothing", "cp", "dp", "both")

# A number as the command language must be given it: the whole value text
# (C's atof would read "1.0.0" as 1 and "5x" as 5).
_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\Z")


class PartikumWarning(UserWarning):
    """A message of the core: what the window shows in an alert box."""


class SimFileError(OSError, ValueError):
    """A .sim file that was read but cannot be used (bad header or lines)."""


_open = None  # weak reference to the open Simulation


def current():
    """The open Simulation of this process, or None."""
    sim = _open() if _open is not None else None
    return sim if sim is not None and not sim.closed else None


_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))


def _outside():
    """The stacklevel of warnings.warn that names the caller's own line, the
    first frame outside this package."""
    level, frame = 1, sys._getframe(1)
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == _PACKAGE_DIR:
        frame = frame.f_back
        level += 1
    return level


def _warn(text):
    warnings.warn(text, PartikumWarning, stacklevel=_outside())


def _warn_alerts(alerts=None):
    for text in _core.take_alerts() if alerts is None else alerts:
        _warn(text)


def _index(value, what):
    """A whole number (int, numpy integer) or TypeError."""
    if isinstance(value, bool):
        raise TypeError(f"{what} must be a whole number, not a bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be a whole number, not {type(value).__name__}") from None


def _fold(text):
    """A label as compared: case, blanks, dashes and accents ignored."""
    t = text.casefold().replace("é", "e").replace("–", "-").replace("_", "-")
    return " ".join(t.replace("-", " ").split())


def _method_number(label):
    """The Method-menu number of a method label, menu entry or short name."""
    key = _fold(label)
    for table in (METHODS, _METHOD_MENU, [m.name for m in Method]):
        labels = [_fold(m) for m in table]
        if key in labels:
            return labels.index(key)
    aliases = {_fold(a): k for a, k in _METHOD_ALIASES.items()}
    if key in aliases:
        return aliases[key]
    raise ValueError(
        f"unknown method {label!r}; partikum.METHODS lists the labels, partikum.Method the names; "
        "short names: " + ", ".join(_METHOD_ALIASES)
    )


def _system_number(system):
    if isinstance(system, str):
        names = [_fold(s) for s in SYSTEMS]
        key = _fold(system)
        if key in names:
            return names.index(key)
        raise ValueError(f"unknown system {system!r}; partikum.SYSTEMS lists them: " + ", ".join(SYSTEMS))
    k = _index(system, "system")
    if not 0 <= k < len(SYSTEMS):
        raise ValueError(f"system must be 0 ... {len(SYSTEMS) - 1} (the Prepare menu), not {k}")
    return k


def _protocol_name(name):
    name = os.fspath(name)
    if not isinstance(name, str):
        raise TypeError("the protocol name must be text")
    if not name:
        raise ValueError("the protocol name must not be empty")
    if "\x00" in name:
        raise ValueError(f"the protocol name {name!r} holds a NUL character")
    stem = name[:-4] if name.endswith(".txt") else name  # the name without ".txt" counts
    if len(stem.encode()) > _core.PROTOCOL_NAME_MAX:
        raise ValueError(
            f"the protocol name is too long ({len(stem.encode())} bytes, at most {_core.PROTOCOL_NAME_MAX})"
        )
    return name


def _format_number(value, what):
    """A number as the command language reads it, at full precision."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    x = float(value)
    if not math.isfinite(x):
        raise ValueError(f"{what} must be a finite number, not {x}")
    if x.is_integer() and abs(x) < 2**31:
        return str(int(x))  # whole numbers as such: N=1e3 would read as N=1
    return repr(x)


def _output_path(path, what):
    """A file name to write, checked before the core sees it (the core's C
    strings would end at a NUL; a folder cannot become a file)."""
    path = os.fspath(path)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    if not isinstance(path, str):
        raise TypeError(f"{what}: the path must be text or a path, not {type(path).__name__}")
    if not path:
        raise ValueError(f"{what}: the path is empty")
    if "\x00" in path:
        raise ValueError(f"{what}: the path {path!r} holds a NUL character")
    if path.endswith(os.sep) or os.path.isdir(path):
        raise IsADirectoryError(21, f"{what}: {path!r} is a folder, not a file name", path)
    return path


def _input_path(path, what):
    path = os.fspath(path)
    if isinstance(path, bytes):
        path = os.fsdecode(path)
    if not isinstance(path, str):
        raise TypeError(f"{what}: the path must be text or a path, not {type(path).__name__}")
    if "\x00" in path:
        raise ValueError(f"{what}: the path {path!r} holds a NUL character")
    return path


def _check_readable(path):
    """OSError (FileNotFoundError, PermissionError, ...) unless path can be read."""
    with open(path, "rb"):
        pass


class Simulation:
    """One simulation of up to 100000 disks (the window: 3000), as the PARTIKUM window runs it.

    Simulation(system=None, file=None, N=None, seed=1, name="partikum",
    commands=None, checkpoint=None, threads=None, reproducible=False) starts as partikum-batch does:

    system    a prepared system of the Prepare menu, by number (0 ... 16)
              or by name (partikum.SYSTEMS); None and no file: the gas (0)
    file      a .sim configuration file to start from instead
    N         number of particles, 1 ... 100000 (default 300; option -N);
              not with a file, which holds its own
    seed      random seed (option -Z); the same seed and the same calls
              give the same numbers bit for bit; 0 takes it from the clock
    name      the protocol name (option -O): files are written as
              <name>.txt, <name>.csv, <name>-CP1.csv, ...
    commands  a comma list of commands performed during the start, exactly
              as option -P (for example "T=0.7,rho=0.5")
    checkpoint  a file of sim.checkpoint() to continue from, exactly (then
              no system, file, N or seed; name and commands apply after it)
    threads   the threads of the pair loops (option --threads): 0 the
              serial loops (the default); K >= 1 the loops that give the
              same numbers for every K, run on K threads; None with a
              checkpoint: those of the checkpoint
    reproducible  the reproducible arithmetic (option --reproducible): the
              same numbers on every machine and build, a little slower

    Bad arguments raise ValueError (or TypeError); a file that cannot be
    read raises OSError, one that is no usable .sim file SimFileError.

    The core's state is program-wide, so one Simulation lives in a process
    at a time: making a second closes the first with a PartikumWarning (the
    old object then raises RuntimeError when used), so a notebook cell that
    makes one can run again. close() it (or leave a with block) to start
    the next one from the defaults without the warning.

    Parameters are set as in the window: sim["T"] = 0.7 works like typing
    T=0.7 into the "cmd:" field and, like a slider, takes effect at the
    next frame. Messages the window would show in an alert box come as
    PartikumWarning.
    """

    def __init__(self, system=None, file=None, N=None, seed=None, name=None, commands=None, checkpoint=None,
                 threads=None, reproducible=False):
        global _open
        self._closed = True
        self._pending = None  # the Recording whose data the core still holds
        if checkpoint is not None:
            if system is not None or file is not None or N is not None or seed is not None:
                raise ValueError("a checkpoint holds its own system, particles and random state: give none of "
                                 "system, file, N and seed with it")
            resume_from = _input_path(checkpoint, "checkpoint")
            _check_readable(resume_from)
        seed = 1 if seed is None else seed
        if system is not None and file is not None:
            raise ValueError("give either a prepared system or a file, not both")
        init = 0 if system is None else _system_number(system)
        path = ""
        if file is not None:
            path = os.fspath(file)
            if not isinstance(path, str):
                raise TypeError("file must be a path")
            if "\x00" in path:
                raise ValueError(f"file: the path {path!r} holds a NUL character")
            if not path.endswith(".sim"):
                raise ValueError(f"file must be a .sim configuration file, not {path!r}")
            if N is not None:
                raise ValueError("N cannot be given with a file: the file holds the particles")
            _check_readable(path)
        n = 300 if N is None else _index(N, "N")
        if not 1 <= n <= _core.NMAX:
            raise ValueError(f"N must be 1 ... {_core.NMAX}, not {n}")
        seed = _index(seed, "seed")
        if not -(2**31) <= seed < 2**31:
            raise ValueError("seed must fit 32 bits")
        if name is not None or checkpoint is None:
            name = _protocol_name("partikum" if name is None else name)
        if threads is not None:
            threads = _index(threads, "threads")
            if not 0 <= threads <= _core.THREADS_MAX:
                raise ValueError(f"threads must be 0 ... {_core.THREADS_MAX}, not {threads}")
        if commands is not None and not isinstance(commands, str):
            raise TypeError("commands must be text (a comma list as option -P)")
        other = current()
        if other is not None:
            # A notebook cell run again: the core is program-wide, so the
            # open Simulation ends here (and raises when used again).
            other.close()
            other._replaced = True
            _warn(
                "the open partikum.Simulation was closed: the simulation core is program-wide, so "
                "there is one Simulation per process (partikum.scan runs one in each of several "
                "processes; close() or a with block ends one without this warning)"
            )
        if checkpoint is not None:
            self._resume(resume_from, name, commands, reproducible)
            if threads is not None:
                _core.set_threads(threads)
            return
        status, refused = _core.start(init, path, n, seed, name, commands, bool(reproducible))
        alerts = _core.take_alerts()
        if status != 0:
            _core.reset()
            if status == _core.START_BAD_FILE:
                raise SimFileError("; ".join(alerts) or f"cannot start from {path!r}")
            raise ValueError(f"commands: {refused!r} is rejected by the command language")
        if threads is not None:
            _core.set_threads(threads)
        self._closed = False
        _open = weakref.ref(self)
        _warn_alerts(alerts)

    def _resume(self, path, name, commands, reproducible=False):
        global _open
        rc, why = _core.resume(path)
        alerts = _core.take_alerts()
        if rc != 0:
            _core.reset()
            raise SimFileError(why or f"cannot continue from {path!r}")
        self._closed = False
        _open = weakref.ref(self)
        _warn_alerts(alerts)
        if reproducible:  # from the continued state on
            self.command("arith=1")
        if name is not None:
            self.name = name
        if commands is not None:
            self.command(commands)

    # ---- life cycle -------------------------------------------------------

    def close(self):
        """Ends this simulation and resets the core to the program's defaults.

        An unsaved recording is dropped. Calling close() again does nothing.
        """
        global _open
        if self._closed:
            return
        self._pending = None
        self._closed = True
        _core.reset()
        _core.take_alerts()
        _open = None

    @property
    def closed(self):
        """True after close()."""
        return self._closed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        try:
            if not self._closed:
                self.close()
        except Exception:  # interpreter shutdown: the core goes with the process
            pass

    def __repr__(self):
        if self._closed:
            return "<partikum.Simulation (closed)>"
        return f"<partikum.Simulation N={self.N} L={self.L:.6g} method={self.method!r} t={self.t:.6g}>"

    def _repr_html_(self):
        """The notebook's view: the live view above the result panel beside
        the information panel's lines and the values of the last block."""
        if self._closed:
            return "<p><b>partikum.Simulation</b> (closed)</p>"
        rows = [("method", self.method), ("N", self.N), ("L", f"{self.L:.6g}"), ("t", f"{self.t:.6g}"),
                ("T (set)", f"{self['T']:.6g}"), ("stride", self.stride), ("block", self.block)]
        b = self.last_block
        if b is not None:
            for key in ("Tkin", "Tbag", "Epot", "Etot", "Pvir", "rho", "Z", "H", "acc"):
                if key in b:
                    rows.append((f"{key} (last block)", f"{b[key]:.6g}"))
        table = "".join(f"<tr><td>{html.escape(str(k))}</td><td>{html.escape(str(v))}</td></tr>" for k, v in rows)
        # The information panel as the window shows it: its spans in their
        # colours, a value that has just changed in bold.
        lines = {}
        for row, text, highlight, rgb in _core.info_panel():
            span = f'<span style="color:#{rgb:06x}">{html.escape(text)}</span>'
            lines.setdefault(row, []).append(f"<b>{span}</b>" if highlight else span)
        info = '<pre style="margin:0">' + "\n".join("  ".join(v) for _, v in sorted(lines.items())) + "</pre>"
        picture = ""
        try:
            import base64

            import matplotlib

            from matplotlib.figure import Figure

            fig = Figure(figsize=(3.6, 5.6), dpi=80)
            self._pictures(*picture_axes(fig))
            buf = io.BytesIO()
            fig.savefig(buf, format="png", bbox_inches="tight")
            picture = '<img src="data:image/png;base64,' + base64.b64encode(buf.getvalue()).decode() + '"/>'
        except Exception:  # no matplotlib: the values alone
            picture = ""
        return ('<div style="display:flex;gap:1em;align-items:flex-start">' + picture +
                '<div>' + info + '<table><caption><b>partikum.Simulation</b></caption>' + table +
                "</table></div></div>")

    def _live(self):
        if self._closed:
            if getattr(self, "_replaced", False):
                raise RuntimeError("this Simulation is closed: a newer partikum.Simulation took the core over")
            raise RuntimeError("this Simulation is closed")

    def __setattr__(self, name, value):
        # Only the properties (and the object's own underscore names): a
        # misspelt parameter (sim.temperature = 1) must not pass unnoticed.
        if name.startswith("_") or isinstance(getattr(type(self), name, None), property):
            object.__setattr__(self, name, value)
            return
        raise AttributeError(
            f"partikum.Simulation has no parameter {name!r}; the parameters are "
            + ", ".join(_settable())
            + " (and every name of the command language as sim[name])"
        )

    def _settle(self):
        """Before the core moves on: a recording not saved by now is dropped."""
        self._live()
        if self._pending is not None:
            self._pending._ended = True
            self._pending = None
            _core.discard_record()

    # ---- the command language ---------------------------------------------

    def command(self, text):
        """Performs commands of the "cmd:" field and returns the print line.

        text is one command ("T=0.7", or a query "T") or a comma list as
        option -P ("T=0.7,rho=0.5"); a comma always separates commands. The
        print line is what the expert panel shows: the latest results,
        "name=value" each. A command the language rejects raises ValueError;
        the commands before it in the list have been performed.
        """
        self._live()
        if not isinstance(text, str):
            raise TypeError("a command is text, for example 'T=0.7'")
        if "\x00" in text:
            raise ValueError(f"command {text!r} holds a NUL character")
        for item in text.split(","):
            name, eq, number = item.partition("=")
            number = "".join(number.split())
            if eq and not _NUMBER.match(number):
                raise ValueError(
                    f"command {item.strip()!r}: {number!r} is not a number (nothing of {text!r} was performed)"
                )
        self._settle()
        line, rejected = _core.command(text)
        _warn_alerts()
        if rejected is not None:
            word = line.split()[-1] if line.split() else ""
            reason = "the value is not a number" if word == "Error:syntax" else "not a name of the command language"
            raise ValueError(f"command {rejected!r} rejected ({word}: {reason})")
        return line

    def _query(self, name):
        if not isinstance(name, str):
            raise TypeError("a name of the command language is text, for example 'T'")
        if not name or any(c in name for c in "=, \t\n"):
            raise KeyError(name)
        values = _core.query(name)
        if values is None:
            raise KeyError(f"{name!r} is not a name of the command language ({', '.join(COMMANDS)})")
        return values

    def __getitem__(self, name):
        """sim["T"]: the value the command language reports for a name.

        A name with a slider (T, tau, d, g, rho, P, N, speed, block) reports
        the slider's value, which the next frame takes over. "speed" gives
        {"stride": ..., "timer": ...} (the timer in ms).
        """
        self._live()
        values = self._query(name)
        out = {}
        for key, value in values:
            if key in _WHOLE and abs(value - round(value)) < 1e-6:
                value = int(round(value))
            out[key] = value
        if len(out) == 1:
            return next(iter(out.values()))
        return out

    def __setitem__(self, name, value):
        """sim["T"] = 0.7: the command "T=0.7" (values clamped as the language does)."""
        self._live()
        self._query(name)  # KeyError for a name the language does not know
        self.command(f"{name}={_format_number(value, name)}")

    # ---- parameters ---------------------------------------------------------

    @property
    def method(self):
        """The method's label (partikum.METHODS); set by Method-menu number or
        label (as in METHODS, or the menu entry: "Monte Carlo NVT (Metropolis)").

        Setting does what the Method menu entry does (velocities, resets);
        0 or "NVT MC->MD" is the automatic start: Metropolis first, then
        Bussi CSVR.
        """
        self._live()
        return METHODS[_core.method()]

    @method.setter
    def method(self, value):
        self._live()
        if isinstance(value, str):
            k = _method_number(value)
        else:
            k = _index(value, "method")
            if not 0 <= k < len(METHODS):
                raise ValueError(f"method must be 0 ... {len(METHODS) - 1} (the Method menu), not {k}")
        self._settle()
        _core.method_menu(k)
        _warn_alerts()

    @property
    def N(self):
        """Number of particles. Setting moves the N slider: particles are
        inserted or removed at the next frame."""
        self._live()
        return _core.N()

    @N.setter
    def N(self, value):
        self["N"] = _index(value, "N")

    @property
    def L(self):
        """Side of the square box. Setting takes the density that gives it."""
        self._live()
        return _core.L()

    @L.setter
    def L(self, value):
        self["L"] = value

    @property
    def t(self):
        """Simulated time (0 at the start of a recording)."""
        self._live()
        return _core.t()

    @property
    def T(self):
        """Temperature (the T slider; the next frame takes a new value over)."""
        return self["T"]

    @T.setter
    def T(self, value):
        self["T"] = value

    @property
    def dt(self):
        """Time step of molecular dynamics in use. Setting fixes it (command
        dt); 0 returns to the automatic step."""
        self._live()
        return _core.dt()

    @dt.setter
    def dt(self, value):
        self["dt"] = value

    @property
    def bc(self):
        """Boundary conditions: 0 box, 1 slit (x periodic), 2 periodic.
        Set by number or by name ("box", "slit", "periodic")."""
        self._live()
        return _core.bc()

    @bc.setter
    def bc(self, value):
        if isinstance(value, str):
            if value.casefold() not in _BC_NAMES:
                raise ValueError(f"bc must be one of {', '.join(_BC_NAMES)}, not {value!r}")
            value = _BC_NAMES.index(value.casefold())
        value = _index(value, "bc")
        if not 0 <= value <= 2:
            raise ValueError(f"bc must be 0 (box), 1 (slit) or 2 (periodic), not {value}")
        self["bc"] = value

    @property
    def walls(self):
        """The four wall buttons as a bit set: 1 left, 2 right, 4 top, 8 bottom
        (set = attractive, else repulsive); taken over at the next frame."""
        self._live()
        return _core.walls()

    @walls.setter
    def walls(self, mask):
        self._live()
        mask = _index(mask, "walls")
        if not 0 <= mask <= 15:
            raise ValueError(f"walls is a bit set 0 ... 15, not {mask}")
        self._settle()
        _core.set_walls(mask)

    def _choice(self, k, items, value, what):
        if isinstance(value, str):
            if _fold(value) not in [_fold(x) for x in items]:
                raise ValueError(f"{what} is one of {', '.join(items)}, not {value!r}")
            value = [_fold(x) for x in items].index(_fold(value))
        value = _index(value, what)
        if not 0 <= value < len(items):
            raise ValueError(f"{what} is 0 ... {len(items) - 1} or one of {', '.join(items)}, not {value}")
        _core.set_choice(k, value)

    @property
    def molsize(self):
        """The view's molecule size: "real" (diameter σ), "small", "dot" or
        "pixel" (set by name or number 0 ... 3); snapshot() draws it."""
        self._live()
        return MOLSIZES[_core.choice(0)]

    @molsize.setter
    def molsize(self, value):
        self._live()
        self._choice(0, MOLSIZES, value, "molsize")

    @property
    def colormode(self):
        """The view's colour mode: "black", "one", "y-split", "neighbors",
        "random", "art" or "keep" (by name or number 0 ... 6). The one-shot
        modes colour once, at the next snapshot(), and turn to "keep"."""
        self._live()
        return COLORMODES[_core.choice(1)]

    @colormode.setter
    def colormode(self, value):
        self._live()
        self._choice(1, COLORMODES, value, "colormode")

    @property
    def csv(self):
        """The CSV button: profiles and distributions in CSV files of their
        own (True, the default) or inside the text protocol."""
        self._live()
        return _core.button(_core.BT_CSV)

    @csv.setter
    def csv(self, on):
        self._live()
        _core.set_button(_core.BT_CSV, bool(on))

    @property
    def comma(self):
        """The comma button: decimal commas (and ";" separators) in the files."""
        self._live()
        return _core.button(_core.BT_COMMA)

    @comma.setter
    def comma(self, on):
        self._live()
        _core.set_button(_core.BT_COMMA, bool(on))

    @property
    def name(self):
        """The protocol name. Setting a new one restarts the measurement
        numbers (the first measurement overwrites <name>.txt)."""
        self._live()
        return _core.protocol_name()

    @name.setter
    def name(self, value):
        self._live()
        if _core.set_protocol_name(_protocol_name(value)) != 0:
            raise ValueError("; ".join(_core.take_alerts()) or "unusable protocol name")

    @property
    def last_block(self):
        """The averages of the last evaluated block (what the information
        panel shows): t, method, N, L, T, Tkin or Tbag, Epot, Etot, Pvir,
        Pxx, Pyy, V, rho, H, Z, acc; None before the first block."""
        self._live()
        b = _core.last_block()
        return b if b["N"] > 0 else None

    # ---- the cycle ------------------------------------------------------------

    @property
    def stride(self):
        """MC sweeps or MD steps per frame, 1 ... 10 (set by the speed
        slider; setting it moves the slider to that stride)."""
        self._live()
        return _core.stride()

    @stride.setter
    def stride(self, value):
        n = _index(value, "stride")
        if not 1 <= n <= 10:
            taken = min(max(n, 1), 10)
            _warn(f"stride={n}: {taken} taken (stride is held within 1 ... 10)")
            n = taken
        self["speed"] = n

    def _frames(self, frames, steps, least):
        """The frames of run() or record(), given as frames or as steps."""
        if (frames is None) == (steps is None):
            raise TypeError("give either frames or steps")
        if frames is not None:
            frames = _index(frames, "frames")
            if frames < least:
                raise ValueError(f"frames must be >= {least}, not {frames}")
            return frames
        steps = _index(steps, "steps")
        stride = self.stride
        if steps < least or steps % stride:
            raise ValueError(
                f"steps must be a multiple >= {least * stride} of the stride ({stride} MC sweeps or MD steps "
                f"per frame; sim.stride sets it), not {steps}"
            )
        return steps // stride

    @staticmethod
    def _hooks(total, progress, callback, what):
        """The core's progress and block hooks of a run of `total` frames."""
        bar = None
        if progress:
            from ._progress import bar_for

            bar = bar_for(total, what)
        block = None
        if callback is not None:
            if not callable(callback):
                raise TypeError("callback must be callable; it is called with the block's values")

            def block():
                callback(dict(_core.last_block()))

        return bar, (bar.update if bar else None), block

    def run(self, frames=None, *, steps=None, progress=False, callback=None):
        """Runs frames of the simulation cycle, as partikum-batch --frames does.

        Each frame takes the control values over, then runs the stride of
        MC sweeps or MD steps (sim.stride, set by the speed slider) with the
        measurement pass; every `block` frames a block is evaluated. steps
        instead of frames gives the sweeps or steps (a multiple of the
        stride). progress=True shows a progress bar (tqdm when installed, a
        line of text otherwise); callback(values) is called after every
        evaluated block with the block's averages (as last_block). Ctrl-C
        stops the run between two frames; the frames done are kept."""
        frames = self._frames(frames, steps, 0)
        self._settle()
        bar, tick, block = self._hooks(frames, progress, callback, "run")
        try:
            _core.run(frames, tick, block)
        finally:
            if bar:
                bar.close()
            _warn_alerts()

    def record(self, frames=None, include="nothing", equilibrate=0, *, steps=None, progress=False, callback=None):
        """Runs a recording and returns its Recording.

        equilibrate frames run first without recording (for the automatic
        Monte Carlo start of a prepared system, equilibrate past its switch
        to molecular dynamics); then the record button goes on for `frames`
        frames, exactly as partikum-batch --equilibrate=E --frames=K --record
        does (steps instead of frames: the recorded sweeps or steps, a
        multiple of the stride). The first recorded block holds only frames
        of the recording. include is the "include:" choice: "nothing", "cp"
        (the convergence profile), "dp" (the distribution chosen in the Show
        menu, for example sim.show = partikum.Show.RDF; the prepared systems
        show the RDF) or "both". progress and callback as in run().

        The Recording holds the numbers for good; its save() writes the
        protocol files as long as this simulation has not changed: the next
        run, record, command, change of a parameter, method or walls, load,
        prepare or set_positions ends the recording without saving it, as
        the dialog's "clear" would. (Reading values, csv, comma and name
        leave it; they are options of the save.)
        """
        from ._recording import Recording

        frames = self._frames(frames, steps, 1)
        equilibrate = _index(equilibrate, "equilibrate")
        if equilibrate < 0:
            raise ValueError(f"equilibrate must be >= 0, not {equilibrate}")
        if isinstance(include, str):
            if include not in _INCLUDE:
                raise ValueError(f"include must be one of {', '.join(_INCLUDE)}, not {include!r}")
            inc = _INCLUDE.index(include)
        else:
            inc = _index(include, "include")
            if not 0 <= inc <= 3:
                raise ValueError(f"include must be 0 ... 3 or one of {', '.join(_INCLUDE)}, not {inc}")
        self._settle()
        if (inc & 2) and _core.show() not in _DISTRIBUTIONS:
            _warn(
                "include='dp' records the distribution of the Show menu, and none is shown: set sim.show = "
                "partikum.Show.RDF (7), VERTICAL_PROFILE (8), DROPLET_PROFILE (9), CAVITY_PROFILE (10) "
                "or, in molecular dynamics, SPEED (12) first"
            )
        if (inc & 2) and _core.show() == Show.SPEED and 1 <= _core.method() <= 3:
            _warn("the speed distribution (show=12) is one of molecular dynamics: Monte Carlo records none")
        bar, tick, block = self._hooks(equilibrate + frames, progress, callback, "record")
        try:
            _core.begin_record(inc)
            _core.record_frames(equilibrate, frames, tick, block)
            data = _core.end_record()
        except BaseException:
            _core.discard_record()
            raise
        finally:
            if bar:
                bar.close()
            _warn_alerts()
        data["panel"] = _core.result_panel()  # the picture of the last recorded block
        rec = Recording(self, data)
        if rec.nblocks == 0:
            _core.discard_record()
            rec._ended = True
            _warn(f"no block was completed: record at least block={data['block']} frames")
        else:
            self._pending = rec
        return rec

    def reverse(self):
        """Reverses every velocity (the command "reverse"): molecular
        dynamics then runs back along its path, as far as the arithmetic
        and a thermostat's random kicks allow."""
        self.command("reverse")

    def prepare(self, system):
        """Builds a prepared system of the Prepare menu (by number or name)
        in place of the current configuration, as the menu entry does."""
        k = _system_number(system)
        self._settle()
        _core.prepare(k)
        _warn_alerts()

    # ---- particles ----------------------------------------------------------------

    @property
    def positions(self):
        """Positions as a numpy array of shape (N, 2): a copy. Coordinates run
        from 0 to L; y = 0 is at the top of the view."""
        self._live()
        return _core.positions()

    @property
    def velocities(self):
        """Velocities as a numpy array of shape (N, 2): a copy (the leap-frog's
        half-step velocities in molecular dynamics)."""
        self._live()
        return _core.velocities()

    def set_positions(self, positions, velocities=None):
        """Takes positions (and velocities) of shape (n, 2) as a .sim load does.

        1 ... 3000 particles, finite numbers, positions within one box side
        of the box [0, L], velocities up to 1000, no two particles at exactly
        the same place; otherwise ValueError and nothing changes. Without
        velocities the particles keep theirs (new ones stand still). A
        different n becomes the number of particles; the box stays.
        """
        import numpy as np

        self._settle()
        p = np.asarray(positions, dtype=float)
        vel = None if velocities is None else np.asarray(velocities, dtype=float)
        _core.set_particles(p, vel)

    # ---- files ------------------------------------------------------------------------

    def load(self, path):
        """Loads a .sim configuration, as File → Load configuration does.

        OSError when the file cannot be read, SimFileError when it is no
        usable configuration; the simulation is unchanged then."""
        self._settle()
        path = os.fspath(path)
        if "\x00" in path:
            raise ValueError(f"load: the path {path!r} holds a NUL character")
        _check_readable(path)
        rc = _core.loadsim(path)
        alerts = _core.take_alerts()
        if rc != 0:
            raise SimFileError("; ".join(alerts) or f"cannot load {path!r}")
        _warn_alerts(alerts)

    def save(self, path):
        """Writes the configuration to the .sim file path (as partikum-batch
        --save does: the name is used as given) and returns the path.
        ValueError for an empty path or one with a NUL character,
        IsADirectoryError for a folder, OSError when it cannot be written."""
        self._live()
        path = _output_path(path, "save")
        err = _core.savesim(path)
        _warn_alerts()
        if err:
            raise OSError(err, os.strerror(err), path)
        return path

    def checkpoint(self, path):
        """Writes the whole state to path, exactly, and returns the path:
        positions, velocities and forces at full precision, every parameter
        and control, the thermostat and barostat variables, the random
        generator and the neighbour lists in their order. Simulation(
        checkpoint=path) continues from it with the same numbers, bit for
        bit, as this simulation has from here on (in this build of the
        program). An unsaved Recording ends here, as at the next run.
        OSError when it cannot be written."""
        self._live()
        path = _output_path(path, "checkpoint")
        self._settle()
        err, why = _core.checkpoint(path)
        _warn_alerts()
        if err:
            raise OSError(err, f"cannot write the checkpoint: {why or os.strerror(err)}", path)
        return path

    def export_lammps(self, name=None):
        """Writes <name>-lammps.data, .table and .in for LAMMPS (File → Export
        for LAMMPS); name defaults to the protocol name. Returns the paths.
        ValueError when the system cannot be handed over, OSError when a
        file cannot be written."""
        self._live()
        name = self.name if name is None else _protocol_name(name)
        rc = _core.export_lammps(name)
        self._raise_export(rc, "cannot export for LAMMPS")
        return [f"{name}-lammps.{ext}" for ext in ("data", "table", "in")]

    def export_ff(self, name=None):
        """Writes the force-field table (File → Export force field) as
        <name>-ff.csv (CSV button on) or <name>-ff.txt; name defaults to the
        protocol name. Returns the path."""
        self._live()
        name = self.name if name is None else _protocol_name(name)
        rc = _core.export_ff(name)
        self._raise_export(rc, "cannot write the force field")
        return f"{name}-ff.{'csv' if self.csv else 'txt'}"

    @staticmethod
    def _raise_export(rc, what):
        alerts = _core.take_alerts()
        if rc == 0:
            _warn_alerts(alerts)
            return
        text = "; ".join(alerts) or what
        if "write" in text.casefold():
            raise OSError(text)
        raise ValueError(text)

    # ---- questions -------------------------------------------------------------------------

    def menu(self, entry):
        """Does what a menu entry of the window does, by its identifier
        ("file.save", "show.rdf", "method.md_nve", ...). An entry that needs
        an answer leaves a question (see question); nothing moves until it
        is answered. Returns False for an unknown or greyed entry."""
        self._live()
        return _core.menu(entry) == 0

    @property
    def question(self):
        """The question the simulation waits for, or None: a dict with id,
        kind ("choice", "open" or "save"), text, buttons, the safe button
        (Escape's answer) and the default path."""
        self._live()
        return _core.question()

    def answer(self, reply):
        """Answers the pending question: a button's index, or a path (None
        or "" cancels a file question)."""
        self._live()
        q = _core.question()
        if q is None:
            raise ValueError("no question is pending")
        if q["kind"] == "choice":
            if not isinstance(reply, int) or _core.answer(reply) != 0:
                raise ValueError(f"answer one of the buttons 0 ... {len(q['buttons']) - 1}")
        else:
            _core.answer_path(reply or "")
        # a "save" answer while another run writes into the folder waits for it
        if _core.save_waiting() and _until_folder_free(_core.retry_save) == _core.SAVE_BUSY:
            _core.give_up_save()
        _warn_alerts(_core.take_alerts())

    # ---- pictures --------------------------------------------------------------------------

    def panel(self, ax=None):
        """Draws the result panel of the window for the last block (its
        graph with title, axis labels, ticks, bars, reference curve or
        notice, and the block averages: the same picture model the window
        paints) into a matplotlib axes and returns it."""
        self._live()
        return draw_panel(ax, _core.result_panel())

    def snapshot(self, ax=None):
        """Draws the live view's picture into a matplotlib axes and returns it.

        The box (y = 0 at the top, as in the window), the walls (green
        attractive, vermilion repulsive, grey dashed where periodic) and the
        disks in the current molecule size and colours, after the colour
        mode's action as the view does before it paints; the title is the
        first line of the information panel and the time. Without ax a new
        figure is made with the result panel (as panel() draws it) below
        the view; the view's axes is returned.
        """
        self._live()
        if ax is not None:
            return self._pictures(ax)
        import matplotlib.pyplot as plt

        return self._pictures(*picture_axes(plt.figure(figsize=(6, 9))))

    def _pictures(self, view_ax, panel_ax=None):
        view = _core.view()
        first = [text for row, text, *_ in _core.info_panel() if row == 0]
        ax = draw_snapshot(view_ax, self.positions, view, title="  ".join(first) + f", t={self.t:.4g}")
        if panel_ax is not None:
            draw_panel(panel_ax, _core.result_panel())
        return ax


# ---- every name of the command language as a property ---------------------

def _parameter(name, doc):
    def get(self):
        return self[name]

    def put(self, value):
        self[name] = value

    return property(get, put, doc=doc + f" (the command {name}; sim[{name!r}] is the same)")


for _name, _doc in (
    ("tau", "Time constant τ of the Berendsen, Andersen, Langevin and Bussi thermostats and the barostats"),
    ("d", "Monte Carlo move size (the d slider)"),
    ("g", "Gravity, -10 ... 10 (the g slider)"),
    ("rho", "Number density (the density slider; the box follows it at the next frame)"),
    ("P", "Pressure of the NPT methods (the P slider)"),
    ("speed", "The speed slider: reads {'stride': steps per frame, 'timer': ms}; set by slider value"),
    ("block", "Frames per block of the block averages, 1 ... 1000"),
    ("dV", "Monte Carlo volume move size of MC NPT"),
    ("qtau", "Time constant qτ of the Nosé–Hoover thermostat and the MTK barostat"),
    ("wall", "Density of the wall material"),
    ("fps", "Frames per second of the window's timer"),
    ("ff", "Force field: 0 Lennard-Jones 8-4, 1 its repulsive part, 2 penetrable disks, 3 double well"),
    ("c", "Cutoff of the pair potential"),
    ("a", "First shape parameter of the penetrable disks and the double well"),
    ("b", "Second shape parameter of the double well"),
    ("trace", "Length of the particle traces in the view"),
    ("nbr", "Neighbour distance of the colouring by neighbours"),
    ("ncell", "Linked cells per side (0: chosen by N)"),
    ("v", "Speed of the droplets of the prepared systems"),
    ("circle", "Disk-drawing method of the view, 0 ... 2"),
):
    setattr(Simulation, _name, _parameter(_name, _doc))
del _name, _doc


def _show_get(self):
    """The graph of the Show menu as a partikum.Show (set by number or
    Show member; the distributions are what include="dp" records)."""
    self._live()
    k = _core.show()
    try:
        return Show(k)
    except ValueError:
        return k


def _show_set(self, value):
    if isinstance(value, str):
        try:
            value = Show[value.upper().replace(" ", "_").replace("-", "_")]
        except KeyError:
            raise ValueError(f"show is one of {', '.join(m.name for m in Show)}, not {value!r}") from None
    self["show"] = value


Simulation.show = property(_show_get, _show_set, doc=_show_get.__doc__)


def _settable():
    """The names of the properties that can be set."""
    return sorted(
        (n for n, p in vars(Simulation).items() if isinstance(p, property) and p.fset is not None),
        key=str.casefold,
    )
