"""Faults of the table file during a run of the real trainer, on real files:
a write that fails, a run killed right after adding pairs, and a table file
made unwritable or shortened under the running trainer. The run
never crashes or hangs, the learner is warned on the last row, and what the
file held stays as it was."""

import contextlib
import os
import signal

import dbfread
import pytest

from fault_helpers import (HEADER_LENGTH, PAIRS, RECORD_LENGTH, WARNING, add_pair, finish_adding, immutable,
                           move_level, reach_main_menu, record_bytes, start_trainer, told, write_table)
from test_trainer_run import in_main_menu

TABLE_SIZE = HEADER_LENGTH + len(PAIRS) * RECORD_LENGTH + 1


def pairs_in(path):
    return [(r["F1"], r["F2"], str(r["F12"]), str(r["F21"]))
            for r in dbfread.DBF(str(path), encoding="cp437", char_decode_errors="strict")]


def warning_shown(term):
    return in_main_menu(term) and term.line(25).startswith(WARNING)


# A failed write under a file size limit: an append that would grow the
# file (its record is written behind the old marker, all of it beyond the
# limit), and a level written in place but beyond the limit.
FAILED_WRITES = {
    "append beyond the limit": dict(limit=TABLE_SIZE, record=None, short="File too large"),
    "level write beyond the limit": dict(limit=HEADER_LENGTH + RECORD_LENGTH, record=3, short="File too large"),
}


@pytest.mark.parametrize("case", FAILED_WRITES, ids=list(FAILED_WRITES))
def test_failed_write_warns_and_the_next_run_finds_every_record(tmp_path, case):
    limit, failing_record, reason = FAILED_WRITES[case].values()
    table = write_table(tmp_path)
    before = table.read_bytes()
    with start_trainer(tmp_path, file_size_limit=limit) as term:
        reach_main_menu(term)
        if failing_record is None:
            term.send(b"7")
            add_pair(term, "pomo", "Apfel")
            finish_adding(term)
        else:
            move_level(term, b"d", 3, 5)  # hundo (record 1) and birdo (record 3)
        term.wait_for(warning_shown)
        assert reason in term.line(25)
        term.send(b"8")
        assert term.wait_exit() == 1
        assert "may not have reached the disk" in told(term)
    after = table.read_bytes()
    assert after[4:8] == before[4:8], "the header counts no pair that is not there"
    assert after[32:HEADER_LENGTH] == before[32:HEADER_LENGTH]
    for k in (2, 3):
        assert record_bytes(after, k) == record_bytes(before, k), "record %d" % k
    if failing_record is not None:
        assert record_bytes(after, 1)[41:42] == b"5", "the write below the limit was made"
    assert after[TABLE_SIZE - 1:TABLE_SIZE] == b"\x1a"
    # The next run, without the limit, opens the table whole and can add to it.
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert term.line(25) == ""
        term.send(b"7")
        add_pair(term, "pomo", "Apfel")
        finish_adding(term)
        term.send(b"8")
        assert term.wait_exit() == 0
    expected = [tuple(p) for p in PAIRS] + [("pomo", "Apfel", "1", "1")]
    if failing_record is not None:
        expected[0] = ("hundo", "Hund", "5", "1")
    assert pairs_in(table) == expected


def test_run_killed_after_adding_pairs_keeps_them_for_the_next_run(tmp_path):
    table = write_table(tmp_path)
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        term.send(b"7")
        add_pair(term, "pomo", "Apfel")
        add_pair(term, "\u0109evalo", "Pferd")
        term.wait_for("Aldonu novan vorton (6)")
        term.send_signal(signal.SIGKILL)
        assert term.wait_exit() == -signal.SIGKILL
    assert len(pairs_in(table)) == 5, "the header counted each pair as it was added"
    # The next run sees both and adds behind them; the killed run's lock is gone.
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert term.line(5) == "     1     2      4"
        term.send(b"7")
        add_pair(term, "birdeto", "V\u00f6gelchen")
        finish_adding(term)
        term.send(b"8")
        assert term.wait_exit() == 0
    assert pairs_in(table) == [tuple(p) for p in PAIRS] + [
        ("pomo", "Apfel", "1", "1"), ("^cevalo", "Pferd", "1", "1"), ("birdeto", "V\u00f6gelchen", "1", "1")]


# What happens to the table file while the trainer has it open, and the
# reason that the warning names. A table removed or replaced under the
# trainer is carried over or written beside the name instead
# (test_table_replaced_under_trainer.py).
UNDER_THE_TRAINER = {
    "made unwritable": "Operation not permitted",
    "shortened to one record": "the table file was shortened",
    "emptied": "the table file was shortened",
}


@pytest.mark.parametrize("damage", UNDER_THE_TRAINER, ids=list(UNDER_THE_TRAINER))
def test_table_file_changed_under_the_trainer_is_left_as_it_is(tmp_path, damage):
    table = write_table(tmp_path)
    with contextlib.ExitStack() as stack, start_trainer(tmp_path) as term:
        reach_main_menu(term)
        if damage == "made unwritable":
            stack.enter_context(immutable(table))
        elif damage == "shortened to one record":
            os.truncate(table, HEADER_LENGTH + RECORD_LENGTH)
        else:
            os.truncate(table, 0)
        left = table.read_bytes() if table.exists() else None
        move_level(term, b"d", 3, 5)
        term.wait_for(warning_shown)
        assert UNDER_THE_TRAINER[damage] in term.line(25)
        # The trainer goes on: a drill menu and back, and its orderly end.
        term.send(b"1")
        term.wait_for(lambda t: t.line(1) == "Demandu")
        assert term.line(25).startswith(WARNING)
        term.send(b"4")
        term.wait_for(in_main_menu)
        term.send(b"8")
        assert term.wait_exit() == 1
        assert UNDER_THE_TRAINER[damage] in told(term)
        now = table.read_bytes() if table.exists() else None
    assert now == left, "nothing was written into what is left, nor a new file made"


def test_unwritable_table_is_refused_at_the_start(tmp_path):
    table = write_table(tmp_path)
    before = table.read_bytes()
    with immutable(table), start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        assert 'cannot open the table "vortoj.dbf": Operation not permitted' in told(term)
    assert table.read_bytes() == before
