"""Questions as state: the simulation waits for the answer, Python gives it
through the API; the result panel's picture model drawn from Python."""

import os

import pytest

import partikum


@pytest.fixture
def sim(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with partikum.Simulation("gas", N=60, seed=5) as s:
        s.run(60)
        yield s


def test_end_of_recording_question_waits_and_is_answered(sim):
    partikum._core.set_button(9, True)
    sim.run(31)
    partikum._core.set_button(9, False)
    sim.run(1)
    q = sim.question
    assert q["id"] == "end_of_recording"
    assert q["buttons"][0] == "continue" and q["safe"] == 0
    t = sim.t
    sim.run(20)  # nothing moves while the question is open
    assert sim.t == t
    with pytest.raises(ValueError):
        sim.answer(5)
    sim.answer(1)  # save and clear
    assert sim.question is None
    assert os.path.exists("partikum.txt")


def test_file_questions_take_paths(sim):
    assert sim.menu("file.save")
    assert sim.question["kind"] == "save"
    sim.answer("conf")
    assert os.path.exists("conf.sim")
    assert sim.menu("file.save")
    sim.answer("conf")
    assert sim.question["id"] == "overwrite"
    sim.answer(sim.question["safe"])  # "No"
    assert sim.menu("file.load")
    sim.answer(None)  # cancelled
    assert sim.question is None
    assert not sim.menu("no.such.entry")


def test_quit_question(sim):
    partikum._core.set_button(9, True)
    sim.run(31)
    assert sim.menu("file.quit")
    assert sim.question["id"] == "quit"
    sim.answer(0)  # cancel
    assert not partikum._core.quit_requested()
    sim.menu("file.quit")
    sim.answer(2)  # discard and quit
    assert partikum._core.quit_requested()


def test_panel_from_the_picture_model(sim):
    import matplotlib

    matplotlib.use("Agg")
    sim.menu("method.md_bussi")
    sim.menu("show.speed")
    sim.run(40)
    picture = partikum._core.result_panel()
    assert picture["title"] == "Speed distribution"
    assert len(picture["bars"]) == 429 and picture["reference_label"].startswith("Maxwell")
    assert picture["xlabel"] == "v" and picture["xticks"][0] == (0, "0")
    ax = sim.panel()
    assert ax.get_title() == "Speed distribution"


def test_save_waits_while_another_run_writes_the_folder(sim):
    """The folder's lock held by another process (here a thread of the test
    holding an flock, freed after a while): a save tries again until it is
    free and then writes, both the question's "save" and Recording.save."""
    import fcntl
    import threading

    def hold_folder(seconds):
        fd = os.open(".", os.O_RDONLY)
        fcntl.flock(fd, fcntl.LOCK_EX)
        release = threading.Timer(seconds, lambda: os.close(fd))
        release.start()
        return release

    partikum._core.set_button(9, True)
    sim.run(31)
    partikum._core.set_button(9, False)
    sim.run(1)
    assert sim.question["id"] == "end_of_recording"
    release = hold_folder(0.2)
    sim.answer(1)  # save and clear: waits for the folder, then writes
    release.join()
    assert sim.question is None and not partikum._core.save_waiting()
    assert os.path.exists("partikum.txt") and not partikum._core.recording()

    rec = sim.record(40)
    release = hold_folder(0.2)
    rec.save("held")
    release.join()
    assert os.path.exists("held.txt")


def test_vertical_profile_beside_the_ideal_gas(sim):
    import matplotlib

    matplotlib.use("Agg")
    assert sim.menu("show.vertical_profile")
    sim.command("g=0.1")
    sim.run(40)
    picture = partikum._core.result_panel()
    assert picture["title"] == "Vertical density profile"
    assert picture["reference_label"].startswith("ideal gas T=")
    assert len(picture["reference"]) == 429
    ax = sim.panel()
    assert [line.get_label() for line in ax.get_lines()] == [picture["reference_label"]]


def test_protocol_name_and_not_enough_blocks(sim):
    """The two questions the other tests leave out: the protocol's name (a
    path; its notice about numbering comes as a warning) and a recording of
    one block stopped ("Continue" goes on, "Stop recording" saves)."""
    assert sim.menu("file.protocol")
    assert sim.question["id"] == "protocol_name" and sim.question["kind"] == "save"
    with pytest.warns(UserWarning, match="protocol name has changed"):
        sim.answer("lesson.txt")
    assert partikum._core.protocol_name() == "lesson"
    sim.command("block=100")
    partikum._core.set_button(9, True)
    sim.run(101)
    partikum._core.set_button(9, False)
    sim.run(1)
    q = sim.question
    assert q["id"] == "not_enough_blocks" and q["buttons"] == ["Stop recording", "Continue"]
    sim.answer(1)  # Continue: the recording goes on
    assert sim.question is None and partikum._core.button(9)
    partikum._core.set_button(9, False)
    sim.run(1)
    assert sim.question["id"] == "not_enough_blocks"
    sim.answer(0)  # Stop recording: saved
    assert os.path.exists("lesson.txt") and not partikum._core.recording()
