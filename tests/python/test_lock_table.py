"""One run per table: while a trainer has a table open, a second trainer
refuses it with exit code 1 and the table tool refuses to import into it;
neither writes a byte. Once the first run ends, both work again."""

import pytest

from fault_helpers import add_pair, finish_adding, reach_main_menu, start_trainer, told, write_table
from tool_helpers import records_of, run_tool

IN_USE = "it is in use by another nelvas run or by nelvas-table"


@pytest.fixture
def first_run(tmp_path):
    """A trainer in its main menu on vortoj.dbf, with a pair added."""
    table = write_table(tmp_path)
    term = start_trainer(tmp_path)
    reach_main_menu(term)
    term.send(b"7")
    add_pair(term, "pomo", "Apfel")
    finish_adding(term)
    term.table = table
    yield term
    term.close()


def test_second_trainer_refuses_a_table_in_use(tmp_path, first_run):
    during = first_run.table.read_bytes()
    with start_trainer(tmp_path, table_name="vortoj.dbf") as second:
        assert second.wait_exit() == 1
        assert 'cannot open the table "vortoj.dbf": ' + IN_USE in told(second)
    assert first_run.table.read_bytes() == during
    # The first run goes on unharmed and ends in order.
    first_run.send(b"7")
    add_pair(first_run, "piro", "Birne")
    finish_adding(first_run)
    first_run.send(b"8")
    assert first_run.wait_exit() == 0
    with start_trainer(tmp_path) as third:
        reach_main_menu(third)
        third.send(b"8")
        assert third.wait_exit() == 0
    assert [r[0] for r in records_of(first_run.table)] == [b"hundo", b"kato", b"birdo", b"pomo", b"piro"]


def test_table_tool_refuses_to_import_into_a_table_in_use(tmp_path, first_run):
    (tmp_path / "list.csv").write_text("arbo,Baum\n")
    during = first_run.table.read_bytes()
    code, _, errors = run_tool("import", first_run.table, tmp_path / "list.csv")
    assert code == 3
    assert IN_USE in errors
    assert first_run.table.read_bytes() == during
    first_run.send(b"8")
    assert first_run.wait_exit() == 0
    code, _, errors = run_tool("import", first_run.table, tmp_path / "list.csv")
    assert (code, errors) == (0, "")
    assert [r[0] for r in records_of(first_run.table)] == [b"hundo", b"kato", b"birdo", b"pomo", b"arbo"]
