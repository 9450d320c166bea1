"""Reading the files the program writes back into pandas."""

import os

from ._recording import ALIASES


def read_summary(path):
    """The summary CSV <name>.csv (one row per measurement) as a DataFrame.

    Every column has a name of its own: the standard error after a quantity
    is "<quantity>_err" (the file's header says "err" each time), the time
    after a mean-square displacement "<quantity>_t" ("at_t" in the file);
    the file's "enthalpy" is "H" as in the protocol and Python
    (partikum.ALIASES), the first column "#" the measurement number. Numbers
    are numbers: "n.a." and empty fields are NaN; a file written with the
    decimal comma (";" between fields) is read as well.
    """
    import pandas as pd

    path = os.fspath(path)
    with open(path, encoding="utf-8") as f:
        header = f.readline().rstrip("\r\n")
    sep = ";" if header.count(";") > header.count(",") else ","
    names = []
    for field in header.split(sep):
        field = ALIASES.get(field, field)
        if field == "err" and names:
            field = names[-1] + "_err"
        elif field == "at_t" and names:
            field = names[-1] + "_t"
        base, k = field, 2
        while field in names:  # a header that repeats a name still gives unique ones
            field, k = f"{base}.{k}", k + 1
        names.append(field)
    table = pd.read_csv(path, sep=sep, header=None, skiprows=1, names=names, na_values=["n.a."],
                        keep_default_na=True, decimal="," if sep == ";" else ".", quotechar='"')
    return table
