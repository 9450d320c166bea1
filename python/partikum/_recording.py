"""The Recording: the numbers of one recording, and its protocol files."""

import math
import os
import weakref

from . import _core

# One set of names for the protocol, the CSV files and Python. Where a file's
# own name must stay as it is, Python takes it as an alias of the one name:
ALIASES = {
    "enthalpy": "H",            # the summary CSV's column of H
    "Var(Upot)": "Var(Epot)",   # the protocol's line of the variance of Epot
    "Cv": "Cv/N",
    "Cp": "Cp/N",
}


class Aliased(dict):
    """A dict that also takes the aliases of its names (partikum.ALIASES):
    rec.variances["Var(Upot)"] is rec.variances["Var(Epot)"]."""

    def _name(self, key):
        return key if dict.__contains__(self, key) else ALIASES.get(key, key)

    def __getitem__(self, key):
        return dict.__getitem__(self, self._name(key))

    def __contains__(self, key):
        return dict.__contains__(self, self._name(key))

    def get(self, key, default=None):
        return dict.get(self, self._name(key), default)

    def __reduce__(self):  # pickled as its class, for partikum.scan
        return (type(self), (dict(self),))


class Recording:
    """What one recording measured (Simulation.record returns it).

    Attributes (they stay valid after the simulation has moved on or closed):

    stats         dict: quantity name -> (mean, standard error), in the order
                  of the protocol, then the heat capacity "Cv/N" (or "Cp/N"
                  under NPT) when the protocol gives one; the error is NaN
                  where the protocol gives none (a single block, or the
                  mean-square displacements, whose "mean" is the last value).
                  Aliases (partikum.ALIASES) work as keys: "enthalpy" is "H"
    summary       the same as a pandas.DataFrame indexed by quantity, numeric
                  columns "mean", "error", "at_t" (the MSD's time), NaN where
                  there is none
    heatcap_text  the protocol's line of the heat capacity (or why none)
    msd_time      dict: "MSDx", "MSDy" -> the time of their last value
    blocks        pandas.DataFrame, one row per recorded block (index: block
                  number from 1), columns "t" and the quantities as in the
                  protocol, at full precision
    profile       the convergence profile as the protocol writes it (six
                  digits), a DataFrame like blocks; None unless recorded
                  (include "cp" or "both")
    distribution  the recorded distribution as its table file has it: a
                  DataFrame with columns "r", "RDF", "cumul" (or "y", "VDP",
                  ..., for the density profiles: "VDP", "DRDP", "CRDP");
                  None unless recorded (include "dp" or "both")
    errors        pandas.DataFrame indexed by quantity, numeric columns
                  "mean", "error" (the protocol's standard error),
                  "corrected" (the correlation-corrected error of the
                  blocking analysis) and "s" (statistical inefficiency), as
                  the protocol's section on correlation-corrected errors
                  gives them; then the heat capacity's row (its error is
                  already the corrected one, s is NaN)
    variances     dict of the frame-level variances of the protocol:
                  "Var(V)", "Var(H)", "Var(Epot)" (the protocol's
                  "Var(Upot)", also taken as a key), "Var(Ekin)" or
                  "Var(Tbag)", and "Var(Etot)" under canonical MD (the
                  fluctuation its Cv/N comes from)
    panel         the result panel's picture model after the last block
                  (as Simulation.panel() draws it; plot() draws it below
                  the series when a distribution was recorded)
    text          the statistics text as the protocol and partikum-batch show it
    nblocks, block, stride, include   blocks recorded, frames per block,
                  steps per frame, the "include:" choice (0 ... 3)

    save() writes the protocol files; plot() draws the block series.
    """

    def __init__(self, simulation, data):
        self._sim = weakref.ref(simulation)
        self._ended = False   # the core no longer holds this recording
        self.saved = None     # the files written by save()
        self.nblocks = data["nblocks"]
        self.block = data["block"]
        self.stride = data["stride"]
        self.include = data["include"]
        self.text = data["text"]
        self.variances = Aliased((ALIASES.get(k, k), v) for k, v in data["variances"].items())
        self.stats = Aliased()
        self.msd_time = {}
        for name, mean, se, time in data["stats"]:
            self.stats[name] = (mean, se)
            if not math.isnan(time):
                self.msd_time[name] = time
        heatcap = data.get("heatcap")
        self.heatcap_text = heatcap[3] if heatcap else ""
        if heatcap and heatcap[0]:
            self.stats[heatcap[0]] = (heatcap[1], heatcap[2])
        self._heatcap = heatcap
        self._names = list(data["names"])
        self._rows = data["blocks"]
        self._cp = data["cp"]
        self._table = data["distribution"]
        self._errors = list(data["errors"])
        self.panel = data.get("panel")  # the result panel's picture model after the last block
        self._build()

    def _build(self):
        """The tables (pandas is imported only here)."""
        import pandas as pd

        columns = ["t"] + self._names
        self.blocks = pd.DataFrame(self._rows, columns=columns)
        self.blocks.index = pd.RangeIndex(1, len(self.blocks) + 1, name="block")
        self.profile = None
        if self._cp:
            self.profile = pd.DataFrame(self._profile_rows(), columns=columns)
            self.profile.index = pd.RangeIndex(1, len(self.profile) + 1, name="block")
        rows = [e[1:] for e in self._errors]
        names = [e[0] for e in self._errors]
        hc = self._heatcap
        if hc and hc[0]:  # its error is already the blocking-corrected one
            rows.append((hc[1], hc[2], hc[2], math.nan))
            names.append(hc[0])
        self.errors = pd.DataFrame(rows, columns=["mean", "error", "corrected", "s"],
                                   index=pd.Index(names, name="quantity"), dtype=float)
        self.summary = pd.DataFrame(
            [(m, e, self.msd_time.get(n, math.nan)) for n, (m, e) in self.stats.items()],
            columns=["mean", "error", "at_t"], index=pd.Index(list(self.stats), name="quantity"), dtype=float)
        self.distribution = None
        if self._table is not None:
            tag, xname, x, value, cumul = self._table
            self.distribution = pd.DataFrame({xname: x, tag: value, "cumul": cumul})

    def _profile_rows(self):
        """The lines of the convergence profile, each value under its own
        name: a line holds t, then the values in the reverse order of their
        entry, which the block of the same number tells."""
        rows = []
        for k, line in enumerate(self._cp):
            values = [float(s) for s in line.split("\t") if s]
            if k < len(self._rows):
                names = [n for n in reversed(list(self._rows[k])) if n != "t"]
            else:
                names = self._names
            rows.append(dict(zip(["t"] + names, values)))
        return rows

    # A Recording travels (pickle, partikum.scan) without its simulation: the
    # numbers and tables come along, save() stays with the process it ran in.
    def __getstate__(self):
        state = dict(self.__dict__)
        del state["_sim"]
        return state

    def __setstate__(self, state):
        self.__dict__.update(state)
        self._sim = lambda: None
        self._ended = True

    def __repr__(self):
        return f"<partikum.Recording {self.nblocks} blocks of {self.block} frames>"

    def __str__(self):
        return self.text

    # ---- files ------------------------------------------------------------

    def save(self, name=None):
        """Writes the protocol files exactly as partikum-batch --record does.

        <name>.txt gets the measurement (the first under a name overwrites,
        later ones append), <name>.csv a summary line, and with the CSV
        button on (Simulation.csv) <name>-CP<k>.csv and <name>-<tag><k>.csv
        the convergence profile and the distribution when recorded. name
        (default: the simulation's protocol name) changes the protocol name
        as -O would. Returns the paths written.

        Only while the simulation still holds this recording: after it has
        changed (run, record, a command or parameter, load, close, ...) it
        raises RuntimeError. OSError
        when the protocol cannot be written (the recording stays: save again,
        for example under another name).
        """
        sim = self._sim()
        if self.saved is not None:
            raise RuntimeError(f"this recording has been saved already ({', '.join(self.saved)})")
        if self.nblocks == 0:
            raise RuntimeError(f"nothing to save: no block was completed (block={self.block} frames)")
        if self._ended or sim is None or sim.closed or sim._pending is not self:
            raise RuntimeError(
                "this recording has ended without being saved: the simulation has changed since "
                "(save() must come before the next run, record, command or change of a parameter)"
            )
        if name is not None and os.fspath(name) != sim.name:
            sim.name = name  # a new name: the measurements are numbered from 1
        from ._simulation import _until_folder_free

        rc = _until_folder_free(_core.save_record)
        if rc == _core.SAVE_BUSY:
            _core.busy_alert(_core.SAVE_WAIT_LIMIT)
        alerts = _core.take_alerts()
        if rc != 0:
            raise OSError("; ".join(alerts) or "cannot write the protocol")
        self._ended = True
        sim._pending = None
        base, k = _core.protocol_name(), _core.measurement_number()
        paths = [f"{base}.txt"]
        if sim.csv:
            paths.append(f"{base}.csv")
            if self.include & 1:
                paths.append(f"{base}-CP{k}.csv")
            if (self.include & 2) and self._table is not None:
                paths.append(f"{base}-{self._table[0]}{k}.csv")
        self.saved = [p for p in paths if os.path.exists(p)]
        from ._simulation import _warn_alerts

        _warn_alerts(alerts)
        return list(self.saved)

    # ---- pictures ---------------------------------------------------------

    def plot(self, fig=None):
        """Draws the block series (energies, temperature, pressure against
        time) and, when a distribution was recorded, the result panel of the
        last block (the picture model the window paints), with labelled
        axes, into a matplotlib figure (a new one without fig). Returns the
        figure."""
        from ._view import draw_recording

        return draw_recording(self, fig)
