"""What the lab scripts of examples/ share: run as a script or as a notebook."""

import sys


def lab_options(output):
    """(short, output file) of a lab script: --short for a quick rough run
    (as the tests run it), -o FILE for the picture (default `output`).
    Outside a notebook matplotlib then draws into files (Agg), so a script
    needs no display; a notebook keeps its own backend."""
    args = sys.argv[1:]
    if "ipykernel" not in sys.modules:
        import matplotlib

        matplotlib.use("Agg")
    short = "--short" in args
    if "-o" in args[:-1]:
        output = args[args.index("-o") + 1]
    return short, output
