"""Names that lead elsewhere than to a table or progress file of ours: a
hard link named like the temporary progress file, FIFOs and devices where a
table or the progress file should be, a file that holds only a header.
Nothing hangs, nothing but our own files is written, and what cannot serve
as a table is refused with a message."""

import os

import pytest

from fault_helpers import reach_main_menu, start_trainer, told, write_table
from tool_helpers import file_state, run_tool

FILE_ERROR = 3
NOT_REGULAR = "it is not a regular file"


def end_from_main_menu(term):
    term.send(b"8")
    return term.wait_exit()


def test_a_hard_link_named_like_the_temporary_progress_file_leaves_its_target_alone(tmp_path):
    table = write_table(tmp_path)
    before = table.read_bytes()
    os.link(table, tmp_path / "nelvas.log.new")
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert end_from_main_menu(term) == 0
    assert table.read_bytes() == before
    assert os.stat(table).st_nlink == 2, "a name that is not the run's own is never touched"
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"


@pytest.mark.parametrize("name", ["nelvas.log", "nelvas.log.new"])
def test_a_fifo_as_progress_file_holds_neither_start_nor_end(tmp_path, name):
    table = write_table(tmp_path)
    os.mkfifo(tmp_path / name)
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert end_from_main_menu(term) == 0
        assert "nelvas:" not in told(term)
    progress = tmp_path / "nelvas.log"
    assert progress.is_file() and progress.read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"
    assert not list(tmp_path.glob("*nelvas.log.new-*")), "no fresh file of the run left"
    assert table.is_file()


SPECIAL_TABLES = {
    "FIFO": lambda path: os.mkfifo(path),
    "terminal": lambda path: os.symlink("/dev/tty", path),
    "device": lambda path: os.symlink("/dev/null", path),
}


@pytest.mark.parametrize("kind", SPECIAL_TABLES)
def test_the_trainer_refuses_a_table_that_is_no_regular_file(tmp_path, kind):
    SPECIAL_TABLES[kind](tmp_path / "vortoj.dbf")
    with start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        assert 'cannot open the table "vortoj.dbf": ' in told(term) and NOT_REGULAR in told(term)
    assert not (tmp_path / "nelvas.log").exists()


@pytest.mark.parametrize("command", [("check",), ("export",), ("import", "list.csv")])
def test_the_tool_refuses_a_fifo_as_table_at_once(tmp_path, command):
    (tmp_path / "list.csv").write_text("hundo,Hund\n")
    os.mkfifo(tmp_path / "vortoj.dbf")
    code, _, err = run_tool(command[0], "vortoj.dbf", *command[1:], cwd=tmp_path)
    assert code == FILE_ERROR
    assert "vortoj.dbf" in err and NOT_REGULAR in err


def test_a_table_of_only_its_header_is_refused_untouched(tmp_path):
    table = write_table(tmp_path)
    table.write_bytes(table.read_bytes()[:32])
    before = file_state(table)
    with start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        assert 'cannot open the table "vortoj.dbf": ' in told(term)
        # The sentence of check, from the one judgement of a layout.
        assert "the file is 32 bytes long and ends inside its 161-byte header" in told(term)
    assert file_state(table) == before
