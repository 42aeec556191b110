"""A progress file that cannot be written: the run still ends in order, with
every change in the table and the table closed, and exit code 0 (the
progress file keeps only the levels drilled last)."""

import contextlib
import datetime

import pytest

from fault_helpers import immutable, move_level, reach_main_menu, record_bytes, start_trainer, write_table

# How the progress file is kept from being written.
IN_THE_WAY = ["working directory unwritable", "progress file is a directory"]
NOT_SAVED = ('nelvas: the levels drilled last were not saved: "nelvas.log" could not be written '
             'in the working directory')


@pytest.mark.parametrize("how", IN_THE_WAY)
def test_run_ends_cleanly_when_the_progress_file_cannot_be_written(tmp_path, how):
    table = write_table(tmp_path)
    progress = tmp_path / "nelvas.log"
    with contextlib.ExitStack() as stack:
        if how == "progress file is a directory":
            progress.mkdir()
        else:
            stack.enter_context(immutable(tmp_path))
        with start_trainer(tmp_path) as term:
            reach_main_menu(term)
            move_level(term, b"d", 3, 5)
            assert term.line(25) == ""
            term.send(b"8")
            assert term.wait_exit() == 0
            # The table is whole, so the run succeeds; the lost levels are named.
            output = term.output.decode("utf-8", "replace")
            assert NOT_SAVED in output
            # A directory that takes no file takes no journal line either; that is told too.
            unwritable = how == "working directory unwritable"
            assert output.count("nelvas:") == (2 if unwritable else 1)
            assert ("the run was not noted in the journal" in output) == unwritable
    data = table.read_bytes()
    today = datetime.date.today()
    assert tuple(data[1:4]) == (today.year - 1900, today.month, today.day), "closed, with the header rewritten"
    assert record_bytes(data, 1)[41:42] == b"5" and record_bytes(data, 3)[41:42] == b"5"
    assert progress.is_dir() == (how == "progress file is a directory")
    fresh = []
    # The session journal is written wherever the directory takes a file.
    journal = [] if how == "working directory unwritable" else ["nelvas-history.tsv"]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["vortoj.dbf"] + fresh + journal + (["nelvas.log"] if progress.exists() else []))


def test_eight_trainers_ending_together_in_one_directory_each_save(tmp_path):
    terms = []
    try:
        for n in range(8):
            write_table(tmp_path, name=f"vortoj{n}.dbf")
            term = start_trainer(tmp_path, f"vortoj{n}")
            terms.append(term)
            reach_main_menu(term)
        for term in terms:
            term.send(b"8")
        for term in terms:
            assert term.wait_exit() == 0
            assert "not saved" not in term.output.decode("utf-8", "replace")
    finally:
        for term in terms:
            term.close()
    assert (tmp_path / "nelvas.log").read_bytes().startswith(b"vortoj")
    assert not list(tmp_path.glob("nelvas.log.new*")), "no fresh file of any run left"
