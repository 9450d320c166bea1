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


def picture_axes(fig):
    """The live view above the result panel in one figure: their two axes."""
    grid = fig.add_gridspec(2, 1, height_ratios=(2, 1), hspace=0.5)
    return fig.add_subplot(grid[0]), fig.add_subplot(grid[1])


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


def draw_recording(rec, fig=None):
    """The block series (one axes per group of quantities) and, when a
    distribution was recorded, the result panel of the last block below them."""
    import matplotlib.pyplot as plt

    series = [["Epot", "Etot"], ["Tkin", "Tbag"], ["Pvir"]]
    panels = [[q for q in group if q in rec.blocks.columns] for group in series]
    panels = [p for p in panels if p]
    picture = rec.panel if rec.distribution is not None else None
    n = len(panels) + (picture is not None)
    if fig is None:
        fig = plt.figure(figsize=(6, 2.2 * max(n, 1) + (0.8 if picture else 0)))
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
    if picture is not None:
        draw_panel(axes[len(panels)], picture)
    fig.tight_layout()
    return fig


# Colours of the result panel's roles.
_BAR = (1.0, 240 / 255, 128 / 255)       # light yellow bars
_BAR_OVER = (1.0, 200 / 255, 0)          # yellow: a bar above the graph's top
_HISTORY = (0, 120 / 255, 0)             # the convergence history
_VALUES = (0, 114 / 255, 178 / 255)      # blue block averages


def draw_panel(ax, picture):
    """The result panel's picture model as the core computed it: the title,
    the axis labels and ticks, one bar per bin of a distribution with its
    reference curve, or the convergence history with its range, or the
    notice; the block averages below the graph. Nothing of the content is
    decided here: an empty title or label stays empty."""
    ax = _axes(ax, size=(6, 3))
    ax.set_title(picture["title"], fontsize="medium")
    ax.set_xlabel(picture["xlabel"])
    ax.set_ylabel(picture["ylabel"])
    if picture["bars"]:
        # Heights in units of the graph's top, as the window draws them; the
        # panel labels no values on this axis, so neither do we.
        top = picture["top"] if picture["top"] > 0 else 1.0
        bars = np.asarray(picture["bars"]) / top
        ax.bar(np.arange(bars.size), np.minimum(bars, 1), width=1.0,
               color=[_BAR_OVER if v > 1 else _BAR for v in bars])  # above the top: full height, yellow
        ax.set_xlim(-0.5, bars.size - 0.5)
        ax.set_ylim(0, 1)
        ax.set_yticks([])
        if picture["reference"]:
            ax.plot(np.asarray(picture["reference"]) / top, color=_REPULSIVE, lw=2,
                    label=picture["reference_label"])
            ax.legend(fontsize="small")
        if picture["xticks"]:
            ax.set_xticks([k for k, _ in picture["xticks"]], [label for _, label in picture["xticks"]])
    elif picture["history"]:
        h = np.asarray(picture["history"])
        filled = h > -8e99
        ax.plot(np.flatnonzero(filled), h[filled], color=_HISTORY)
        ax.set_xlim(0, h.size - 1)  # the whole window of blocks, newest at the right
        lo, hi = picture["range"]
        if hi > lo:
            ax.set_ylim(lo, hi)
    if picture["notice"]:
        ax.text(0.5, 0.5, picture["notice"], ha="center", va="center", transform=ax.transAxes,
                color=_REPULSIVE)
    if picture["lines"]:
        ax.annotate("\n".join(picture["lines"]), xy=(0, 0), xycoords="axes fraction", va="top",
                    xytext=(0, -36), textcoords="offset points",
                    fontsize="small", color=_VALUES, annotation_clip=False)
    return ax

