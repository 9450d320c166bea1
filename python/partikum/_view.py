"""Pictures with matplotlib: the configuration view and the block series."""

import numpy as np

# Colours of the live view (colour-blind-safe palette).
_ATTRACTIVE = (0 / 255, 158 / 255, 115 / 255)   # green wall
_REPULSIVE = (213 / 255, 94 / 255, 0 / 255)     # vermilion wall
_PERIODIC = (0.75, 0.75, 0.75)                  # grey dashed side

# Disk radius per molecule size (Real = diameter sigma, Small = half of it);
# Dot and Pixel are drawn as points of a fixed size, as on the screen.
_RADIUS = {0: 0.5, 1: 0.25}
_POINT = {2: 3.0, 3: 0.5}

_WALL_X0, _WALL_XL, _WALL_Y0, _WALL_YL = 1, 2, 4, 8
_BOX, _SLIT, _PERIODIC_BC = 0, 1, 2


def _axes(ax, size=(6, 6)):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.figure(figsize=size).add_subplot()


def _images(xy, colors, L, R, periodic_x, periodic_y):
    """The disks with their copies across periodic sides (those that reach over)."""
    pos, col = [xy], [colors]
    shifts = []
    if periodic_x:
        shifts += [(L, 0), (-L, 0)]
    if periodic_y:
        shifts += [(0, L), (0, -L)]
    if periodic_x and periodic_y:
        shifts += [(L, L), (L, -L), (-L, L), (-L, -L)]
    for sx, sy in shifts:
        moved = xy + np.array([sx, sy])
        near = (moved[:, 0] > -R) & (moved[:, 0] < L + R) & (moved[:, 1] > -R) & (moved[:, 1] < L + R)
        pos.append(moved[near])
        col.append(colors[near])
    return np.concatenate(pos), np.concatenate(col)


def draw_snapshot(ax, positions, view, title=None):
    from matplotlib.collections import EllipseCollection

    ax = _axes(ax)
    L, bc, walls = view["L"], view["bc"], view["walls"]
    colors = view["colors"]
    ax.set_xlim(0, L)
    ax.set_ylim(L, 0)  # y = 0 at the top, as in the window
    ax.set_aspect("equal")
    ax.set_facecolor("white")
    size = view["molsize"]
    if size in _RADIUS:
        R = _RADIUS[size]
        xy, col = _images(positions, colors, L, R, bc != _BOX, bc == _PERIODIC_BC)
        disks = EllipseCollection(
            widths=2 * R, heights=2 * R, angles=0, units="xy", offsets=xy,
            offset_transform=ax.transData, facecolors=col, edgecolors="none",
        )
        ax.add_collection(disks)
    else:
        ax.scatter(positions[:, 0], positions[:, 1], s=_POINT.get(size, 0.5), c=colors, marker="o", linewidths=0)

    # The walls just outside the box; periodic sides grey and dashed.
    def side(x, y, walled, bit):
        if walled:
            ax.plot(x, y, color=_ATTRACTIVE if walls & bit else _REPULSIVE, lw=4, clip_on=False, solid_capstyle="butt")
        else:
            ax.plot(x, y, color=_PERIODIC, lw=4, ls="--", clip_on=False)

    side([0, 0], [0, L], bc == _BOX, _WALL_X0)
    side([L, L], [0, L], bc == _BOX, _WALL_XL)
    side([0, L], [0, 0], bc != _PERIODIC_BC, _WALL_Y0)
    side([0, L], [L, L], bc != _PERIODIC_BC, _WALL_YL)
    ax.set_xlabel("x  [σ]")
    ax.set_ylabel("y  [σ]")
    if title:
        ax.set_title(title)
    return ax


# Labels of the recorded quantities for the axes.
_LABELS = {
    "Epot": "potential energy Epot",
    "Etot": "total energy Etot",
    "Tkin": "kinetic temperature Tkin",
    "Tbag": "demon temperature Tbag",
    "Pvir": "virial pressure Pvir",
}
_DIST_LABELS = {
    "RDF": ("r  [σ]", "g(r)"),
    "VDP": ("y  [σ]", "ρ(y)"),
    "DRDP": ("r  [σ]", "ρ(r)"),
    "CRDP": ("r  [σ]", "ρ(r)"),
}


def draw_recording(rec, fig=None):
    import matplotlib.pyplot as plt

    series = [["Epot", "Etot"], ["Tkin", "Tbag"], ["Pvir"]]
    panels = [[q for q in group if q in rec.blocks.columns] for group in series]
    panels = [p for p in panels if p]
    n = len(panels) + (rec.distribution is not None)
    if fig is None:
        fig = plt.figure(figsize=(6, 2.2 * max(n, 1)))
    axes = fig.subplots(max(n, 1), 1, squeeze=False)[:, 0]
    t = rec.blocks["t"]
    for ax, group in zip(axes, panels):
        for q in group:
            mean, se = rec.stats.get(q, (float("nan"), float("nan")))
            label = f"{q} = {mean:.4g}" + ("" if se != se else f" ± {se:.2g}")
            ax.plot(t, rec.blocks[q], marker=".", lw=1, label=label)
        ax.set_xlabel("time t  [σ√(m/ε)]")
        ax.set_ylabel(" / ".join(group))
        ax.set_title(", ".join(_LABELS.get(q, q) for q in group) + " per block", fontsize="medium")
        ax.legend(fontsize="small")
    if rec.distribution is not None:
        ax = axes[len(panels)]
        d = rec.distribution
        xname, tag = d.columns[0], d.columns[1]
        xl, yl = _DIST_LABELS.get(tag, (xname, tag))
        ax.plot(d[xname], d[tag], lw=1)
        ax.set_xlabel(xl)
        ax.set_ylabel(yl)
        ax.set_title(f"{tag}, {rec.nblocks} blocks", fontsize="medium")
    fig.tight_layout()
    return fig


def draw_panel(ax, picture):
    """The result panel's picture model: the convergence history, or the
    bars of a distribution with its reference curve, or the notice."""
    ax = _axes(ax, size=(6, 3))
    ax.set_title(picture["title"] or "result panel", fontsize="medium")
    if picture["notice"]:
        ax.text(0.5, 0.5, picture["notice"], ha="center", va="center", transform=ax.transAxes,
                color=_REPULSIVE)
    elif picture["bars"]:
        bars = np.asarray(picture["bars"])
        ax.bar(np.arange(bars.size), bars, width=1.0, color=(1.0, 240 / 255, 128 / 255))
        if picture["reference"]:
            ax.plot(np.asarray(picture["reference"]), color=_REPULSIVE, lw=2, label=picture["reference_label"])
            ax.legend(fontsize="small")
        ax.set_ylim(0, picture["top"])
        if picture["xticks"]:
            ax.set_xticks([k for k, _ in picture["xticks"]], [label for _, label in picture["xticks"]])
    elif picture["history"]:
        h = np.asarray(picture["history"])
        filled = h > -8e99
        ax.plot(np.flatnonzero(filled), h[filled], color=(0, 120 / 255, 0))
        ax.set_ylim(*picture["range"])
    ax.set_ylabel(picture["ylabel"])
    ax.set_xlabel("\n".join([picture["xlabel"]] + picture["lines"][:2]), fontsize="small")
    return ax
