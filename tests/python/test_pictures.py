"""The pictures of the Python module draw the core's models: panel(),
snapshot() and Recording.plot() carry the result panel's title, labels,
bars, curve points, reference curve and notice as the model has them, and
the notebook view the information panel's lines."""

import html

import numpy as np
import pytest

import partikum
from partikum import Show


def same_as_model(ax, picture):
    """The axes show what the picture model says, nothing of their own."""
    assert ax.get_title() == picture["title"]
    assert ax.get_xlabel() == picture["xlabel"] and ax.get_ylabel() == picture["ylabel"]
    assert len(ax.patches) == len(picture["bars"])
    lines = {line.get_label(): line for line in ax.get_lines()}
    if picture["reference"]:
        curve = lines[picture["reference_label"]]
        np.testing.assert_allclose(curve.get_ydata() * picture["top"], picture["reference"])
    else:
        assert not any(label.startswith("Maxwell") for label in lines)
    if picture["history"]:
        filled = [v for v in picture["history"] if v > -8e99]
        assert filled and [len(line.get_ydata()) for line in ax.get_lines()] == [len(filled)]
    if picture["bars"]:
        assert [t.get_text() for t in ax.get_xticklabels()] == [label for _, label in picture["xticks"]]
    texts = [t.get_text() for t in ax.texts]
    assert (picture["notice"] in texts) == bool(picture["notice"])
    assert "\n".join(picture["lines"]) in texts


@pytest.mark.parametrize("show, graph", [
    (Show.ENERGY, "history"),
    (Show.PRESSURE, "history"),
    (Show.RDF, "bars"),
    (Show.VERTICAL_PROFILE, "bars"),
    (Show.DROPLET_PROFILE, "bars"),
    (Show.SPEED, "reference"),
])
def test_every_picture_draws_the_result_model(show, graph):
    import matplotlib

    matplotlib.use("Agg")
    with partikum.Simulation("gas", N=60, seed=4) as sim:
        sim.run(60)
        sim.menu("method.md_bussi")
        sim.show = show
        sim.run(40)
        picture = partikum._core.result_panel()
        assert picture["valid"] and picture["title"] and picture[graph], picture["title"]
        assert not picture["notice"]
        same_as_model(sim.panel(), picture)
        view = sim.snapshot()
        assert len(view.figure.axes) == 2 and view.figure.axes[0] is view
        same_as_model(view.figure.axes[1], picture)
        if show in (Show.RDF, Show.SPEED):
            rec = sim.record(20, include="dp")
            assert rec.panel == partikum._core.result_panel()
            same_as_model(rec.plot().axes[-1], rec.panel)


def test_a_notice_is_shown_where_the_model_has_one():
    import matplotlib

    matplotlib.use("Agg")
    with partikum.Simulation("gas", N=60, seed=5) as sim:
        sim.run(60)
        sim.menu("method.mc_nvt")
        sim.show = Show.SPEED
        sim.run(20)
        picture = partikum._core.result_panel()
        assert "not available" in picture["notice"] and not picture["bars"]
        same_as_model(sim.panel(), picture)
        same_as_model(sim.snapshot().figure.axes[1], picture)


def test_notebook_view_shows_the_information_panel():
    with partikum.Simulation(N=40) as sim:
        sim.run(12)
        spans = partikum._core.info_panel()
        page = sim._repr_html_()
        assert all(html.escape(text) in page for _, text, _, _ in spans)
        first = "  ".join(text for row, text, _, _ in spans if row == 0)
        assert sim.snapshot().get_title().startswith(first)
