"""Tables the trainer refuses at the start, and the file changes it will not
make: a header whose record count disagrees with the file, a dBASE file that
is not a word table, a file another program appended to during the run.
Each refusal leaves the file as it was; repair sets the count."""

import os
import sys
import struct
import subprocess

import pytest

from fault_helpers import (HEADER_LENGTH, PAIRS, RECORD_LENGTH, WARNING, add_pair, finish_adding, reach_main_menu,
                           start_trainer, told, write_table)
from test_trainer_run import in_main_menu
from tool_helpers import PEERS, TOOL, run_tool
from word_tables import word_table_bytes


def with_count(data, count):
    return data[:4] + struct.pack("<I", count) + data[8:]


def records_end(count=len(PAIRS)):
    return HEADER_LENGTH + count * RECORD_LENGTH


TABLE = word_table_bytes(PAIRS)
# Shapes of a table whose count the trainer cannot trust, and what it says.
REFUSED = {
    "count beyond the records": (with_count(TABLE, 65535), "the header counts 65535 records, but the file holds 3"),
    "file cut short": (TABLE[:records_end(2)], "the header counts 3 records, but the file holds 2"),
    "count short of the records": (with_count(TABLE, 1), "the header counts 1 record, but the file holds 3"),
    "no field F1": (TABLE[:32] + b"G" + TABLE[33:], "there is no field F1 (the Esperanto word)"),
    "F2 numeric": (TABLE[:64 + 11] + b"N" + TABLE[64 + 12:], 'F2 is of type "N", not "C" (character)'),
}


@pytest.mark.parametrize("case", REFUSED, ids=list(REFUSED))
def test_a_table_the_trainer_cannot_trust_is_refused_untouched(tmp_path, case):
    data, reason = REFUSED[case]
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(data)
    with start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        message = told(term)
    assert 'cannot open the table "vortoj.dbf": ' + reason in message
    if "count" in case or "cut" in case:
        assert 'nelvas-table check "vortoj.dbf"' in message and 'nelvas-table repair "vortoj.dbf"' in message
    assert table.read_bytes() == data
    assert not (tmp_path / "nelvas.log").exists() or "vortoj" not in (tmp_path / "nelvas.log").read_text()


# Shapes the trainer serves as before.
SERVED = {
    "no end-of-file marker": TABLE[:-1],
    "stale records after the marker": with_count(TABLE + TABLE[HEADER_LENGTH:records_end(2)] + b"\x1a", 3),
    "bytes after the records that make no record": TABLE[:-1] + b"12345",
}


@pytest.mark.parametrize("case", SERVED, ids=list(SERVED))
def test_tables_whose_records_are_whole_are_served(tmp_path, case):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(SERVED[case])
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        term.send(b"8")
        assert term.wait_exit() == 0
    assert table.read_bytes() == SERVED[case]


def test_a_pair_added_after_another_program_appended_is_not_written_over_theirs(tmp_path):
    table = write_table(tmp_path)
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        # Another program appends a record of its own and counts it.
        theirs = b" " + b"alia".ljust(20) + b"fremd".ljust(20) + b"11"
        with open(table, "r+b") as other:
            other.seek(records_end())
            other.write(theirs + b"\x1a")
            other.seek(4)
            other.write(struct.pack("<I", 4))
        left = table.read_bytes()
        term.send(b"7")
        add_pair(term, "domo", "Haus")
        finish_adding(term)
        term.wait_for(lambda t: in_main_menu(t) and t.line(25).startswith(WARNING))
        assert term.line(25) == WARNING + "another program wrote to the file"
        term.send(b"8")
        assert term.wait_exit() == 1
    now = table.read_bytes()
    assert now[records_end():records_end() + RECORD_LENGTH] == theirs
    assert now[HEADER_LENGTH:] == left[HEADER_LENGTH:], "no record of the trainer's, no byte of theirs changed"


def test_a_pair_added_to_a_table_without_a_level_field_warns_of_the_lost_level(tmp_path):
    data = TABLE[:96] + b"F13" + TABLE[99:]  # F12 renamed: the level German to Esperanto has no field
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(data)
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        term.send(b"7")
        add_pair(term, "domo", "Haus")
        finish_adding(term)
        term.wait_for(lambda t: in_main_menu(t) and t.line(25).startswith(WARNING))
        assert term.line(25).startswith(WARNING + "the table has no field")
        term.send(b"8")
        assert term.wait_exit() == 1
    stored = table.read_bytes()[records_end():records_end() + RECORD_LENGTH]
    assert stored.startswith(b" domo") and b"Haus" in stored, "the words are stored, the level field is not there"


def test_repair_sets_the_count_and_prints_the_old_header(tmp_path):
    for count, present in ((65535, 3), (1, 3)):
        table = tmp_path / "vortoj.dbf"
        data = with_count(TABLE, count)
        table.write_bytes(data)
        code, out, err = run_tool("repair", str(table))
        assert code == 0, err
        assert " ".join("%02X" % b for b in data[:32]) in out
        assert "the header now counts %d records" % present in out
        now = table.read_bytes()
        assert now == data[:4] + struct.pack("<I", present) + data[8:], "only the count changed"
        code, out, err = run_tool("check", str(table))
        assert code == 0, out
        code, out, err = run_tool("repair", str(table))
        assert code == 0 and "nothing to repair" in out and table.read_bytes() == now


def test_check_names_repair_for_a_count_that_disagrees(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(with_count(TABLE, 1))
    code, out, err = run_tool("check", str(table))
    assert code == 1
    assert "the header counts 1 record, but the file holds 3 whole records" in out
    assert '"nelvas-table repair %s" sets the header\'s count to the 3 whole records' % table in out


def test_repair_leaves_a_table_in_use_alone(tmp_path):
    table = tmp_path / "vortoj.dbf"
    data = with_count(TABLE, 1)
    table.write_bytes(data)
    holder = subprocess.Popen(["flock", "-x", str(table), "sleep", "30"])
    try:
        for _ in range(100):
            if subprocess.run(["flock", "-n", "-x", str(table), "true"]).returncode != 0:
                break
        code, out, err = run_tool("repair", str(table))
    finally:
        holder.kill()
        holder.wait()
    assert code == 3 and "in use" in err
    assert table.read_bytes() == data


def test_peer_tables_with_stale_bytes_keep_their_count_and_a_short_count_is_named():
    if not os.path.isdir(PEERS):
        pytest.skip("no peer tables beside the checkout")
    _, junk, _ = run_tool("check", os.path.join(PEERS, "d3_trailing_junk.dbf"))
    assert "whole record" not in junk and "repair" not in junk
    _, bad_append, _ = run_tool("check", os.path.join(PEERS, "vfp_30_bad_append.dbf"))
    assert "the header counts 1 record, but the file holds 2 whole records" in bad_append


# Runs the tool in a child of its own and prints its peak resident size in KiB.
_PEAK = """
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""


def test_import_refuses_lines_longer_than_a_table_holds_with_bounded_memory(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(TABLE)
    # A list line of 300 MB without a line end until its very last byte.
    list_file = tmp_path / "list.csv"
    with open(list_file, "wb") as out:
        out.write(b"domo,Haus\n")
        out.truncate(10 + 300 * 1024 * 1024)
    with open(list_file, "ab") as out:
        out.write(b"\nurbo,Stadt\n")
    code, out, err = run_tool("import", str(table), str(list_file))
    assert code == 1, err
    assert "list.csv:2: the line is longer than 65536 bytes" in err
    assert "2 pairs stored, 1 line not stored" in out
    table.write_bytes(TABLE)
    peak = subprocess.run([sys.executable, "-c", _PEAK, TOOL, "import", str(table), str(list_file)],
                          capture_output=True, text=True, check=True).stdout
    assert int(peak) < 150 * 1024, "the long line was kept whole"


def flagged(data, record, flag):
    at = HEADER_LENGTH + (record - 1) * RECORD_LENGTH
    return data[:at] + bytes([flag]) + data[at + 1:]


# Deletion flags neither blank nor "*": 0x1A, what an import of an older
# version killed between its count and its flag left, and others.
STRANGE_FLAGS = {"end-of-file marker": 0x1A, "zero": 0x00, "letter": ord("D")}


@pytest.mark.parametrize("flag", STRANGE_FLAGS.values(), ids=list(STRANGE_FLAGS))
def test_check_names_a_strange_deletion_flag_and_repair_sets_it_blank(tmp_path, flag):
    import dbfread

    table = tmp_path / "vortoj.dbf"
    data = flagged(TABLE, 2, flag)
    table.write_bytes(data)
    code, out, err = run_tool("check", str(table))
    assert code == 1, out
    assert 'the deletion flag of record 2 is neither blank nor "*" (the first is 0x%02X)' % flag in out
    code, out, err = run_tool("repair", str(table))
    assert code == 0, err
    assert 'record 2 has the deletion flag 0x%02X, neither blank nor "*"' % flag in out
    assert table.read_bytes() == TABLE, "only the flag changed"
    assert run_tool("check", str(table))[0] == 0
    assert len(list(dbfread.DBF(str(table), encoding="cp437"))) == len(PAIRS), "dbfread reads every record"
