"""Tables that nelvas-table refuses as the trainer refuses them: one judgement
of a table that can be served, made by the trainer, by check and by every
command that changes pairs or plans a change. A refused table is left byte
for byte as it was, and nothing is read for records the file cannot hold."""

import fcntl
import os
import struct
import subprocess
import sys
import time

import pytest

from fault_helpers import start_trainer, told
from tool_helpers import TOOL, file_state, run_tool
from word_tables import word_table_bytes

PAIRS = [("unu", "eins", 1, 1), ("du", "zwei", 2, 3), ("tri", "drei", 4, 5)]
TABLE = word_table_bytes(PAIRS)
HEADER_LENGTH = int.from_bytes(TABLE[8:10], "little")
RECORD_LENGTH = int.from_bytes(TABLE[10:12], "little")


# Runs nelvas-table in a Python of its own and gives, beside its exit code and
# output, the most memory it held (KiB): a child's peak, not this process's.
_MEASURED = """
import resource, subprocess, sys
result = subprocess.run(sys.argv[1:], capture_output=True)
sys.stdout.buffer.write(result.stdout)
sys.stderr.buffer.write(result.stderr)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=sys.stderr)
sys.exit(result.returncode)
"""


def run_tool_measured(*args):
    result = subprocess.run([sys.executable, "-c", _MEASURED, os.path.abspath(TOOL), *map(str, args)],
                            capture_output=True, timeout=120)
    errors = result.stderr.decode("utf-8").splitlines()
    return result.returncode, result.stdout.decode("utf-8"), "\n".join(errors[:-1]), int(errors[-1])


def with_count(data, count):
    return data[:4] + struct.pack("<I", count) + data[8:]


def with_header_length(data, length):
    return data[:8] + struct.pack("<H", length) + data[10:]


# Every command that reads the pairs to change them or to plan a change, with
# its arguments after FILE.
COMMANDS = {
    "delete": ["delete", "2"],
    "delete --dry-run": ["delete", "2", "--dry-run"],
    "pack": ["pack"],
    "dedupe": ["dedupe"],
    "dedupe --dry-run": ["dedupe", "--dry-run"],
    "edit": ["edit", "1", "--level-de", "7"],
    "find": ["find", "u"],
    "stats": ["stats"],
}

# A table whose count is too small: a writer ended before it counted its
# last record. delete used to drop that record with the evidence.
COUNT_TOO_SMALL = (with_count(TABLE, 2), "the header counts 2 records, but the file holds 3 whole records")
COUNT_TOO_LARGE = (with_count(TABLE, 5), "the header counts 5 records, but the file holds 3 whole records")


@pytest.mark.parametrize("shape", ["too small", "too large"])
@pytest.mark.parametrize("command", COMMANDS, ids=list(COMMANDS))
def test_a_count_that_disagrees_is_refused_as_the_trainer_refuses_it(tmp_path, command, shape):
    data, reason = COUNT_TOO_SMALL if shape == "too small" else COUNT_TOO_LARGE
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(data)
    before = file_state(table)
    name, *rest = COMMANDS[command]
    code, out, errors = run_tool(name, table, *rest)
    assert code == 3, out + errors
    assert out == ""
    assert reason in errors
    assert f'nelvas-table repair "{table}" sets the count to the records the file holds' in errors
    assert file_state(table) == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["vortoj.dbf"]


def test_after_repair_delete_keeps_the_record_the_count_left_out(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(COUNT_TOO_SMALL[0])
    assert run_tool("repair", table)[0] == 0
    code, out, errors = run_tool("delete", table, "1")
    assert (code, errors) == (0, ""), out
    data = table.read_bytes()
    assert int.from_bytes(data[4:8], "little") == 2
    assert data[HEADER_LENGTH:HEADER_LENGTH + 2 * RECORD_LENGTH] == TABLE[HEADER_LENGTH + RECORD_LENGTH:-1]


# A sparse file of a few kilobytes whose header claims millions of records of
# 1,019 bytes; its size agrees with the claim. Each command must refuse it
# with the trainer's limit, without reading (or allocating for) the records.
@pytest.mark.parametrize("claimed", [2_000_000, 20_000_000])
@pytest.mark.parametrize("command", COMMANDS, ids=list(COMMANDS))
def test_a_sparse_table_claiming_millions_of_records_is_refused_before_reading(tmp_path, command, claimed):
    header = bytearray(TABLE[:HEADER_LENGTH])
    header[4:8] = struct.pack("<I", claimed)
    # F1 and F2 of 255 bytes each, F12 and F21 of one, in records of 1,019 bytes.
    for i, width in enumerate([255, 255, 1, 1]):
        header[32 + 32 * i + 16] = width
    header[10:12] = struct.pack("<H", 1019)
    table = tmp_path / "vortoj.dbf"
    with open(table, "wb") as out:
        out.write(header)
        out.truncate(HEADER_LENGTH + claimed * 1019)
        out.seek(HEADER_LENGTH + claimed * 1019)
        out.write(b"\x1a")
    name, *rest = COMMANDS[command]
    code, out, errors, peak_kib = run_tool_measured(name, table, *rest)
    assert code == 3, out + errors
    assert f"the table holds {claimed} records, more than the 65535 that the trainer counts" in errors
    assert peak_kib < 256 << 10, f"{peak_kib} KiB taken for records that the file does not hold"
    assert os.stat(table).st_blocks * 512 < 1 << 20, "nothing was written into the holes"


# The header length runs 20 bytes past the end of a table without records:
# its descriptors are all there, but a pair added by the trainer would leave
# a gap of zero bytes between the file's end and the first record.
HEADER_PAST_END = with_header_length(word_table_bytes([]), HEADER_LENGTH + 20)
PAST_END_REASON = f"the file is {HEADER_LENGTH + 1} bytes long and ends inside its {HEADER_LENGTH + 20}-byte header"


def test_a_header_past_the_end_of_the_file_is_refused_by_the_trainer(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(HEADER_PAST_END)
    with start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        message = told(term)
    assert 'cannot open the table "vortoj.dbf": ' + PAST_END_REASON in message
    assert table.read_bytes() == HEADER_PAST_END


@pytest.mark.parametrize("command", ["check", "import", "edit", "stats"])
def test_a_header_past_the_end_of_the_file_is_refused_by_the_tool_alike(tmp_path, command):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(HEADER_PAST_END)
    arguments = {"check": [], "import": ["-"], "edit": ["1", "--eo", "x"], "stats": []}[command]
    code, out, errors = run_tool(command, table, *arguments, stdin=b"hundo,Hund\n")
    assert code in (1, 3), out + errors
    if command == "check":
        assert f"{table}: not a word table the trainer can use" in out
    assert PAST_END_REASON in out + errors
    assert table.read_bytes() == HEADER_PAST_END


def test_check_says_the_trainer_cannot_use_a_table_whose_count_disagrees(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(COUNT_TOO_SMALL[0])
    code, out, _ = run_tool("check", table)
    assert code == 1
    assert out.startswith(f"{table}: not a word table the trainer can use\n"), out


def append_without_lock(path, pair):
    """Appends a pair as a program that takes no lock does: the record over
    the end-of-file marker, a new marker, the count one higher."""
    data = bytearray(path.read_bytes())
    count = int.from_bytes(data[4:8], "little")
    record = word_table_bytes([pair])[HEADER_LENGTH:HEADER_LENGTH + RECORD_LENGTH]
    at = HEADER_LENGTH + count * RECORD_LENGTH
    data[at:] = record + b"\x1a"
    data[4:8] = struct.pack("<I", count + 1)
    with open(path, "r+b") as out:
        out.write(data)


def wait_until_locked(path):
    deadline = time.monotonic() + 10
    with open(path, "rb") as probe:
        while time.monotonic() < deadline:
            try:
                fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
                fcntl.flock(probe, fcntl.LOCK_UN)
            except BlockingIOError:
                return
            time.sleep(0.01)
    raise AssertionError("the import never locked the table")


# import locks the table and then reads its list to the end; a program that
# appends meanwhile without the lock keeps its record, and import stores
# nothing over it.
def test_import_appends_nothing_over_a_record_another_program_appended(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(TABLE)
    tool = subprocess.Popen([os.path.abspath(TOOL), "import", str(table), "-"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wait_until_locked(table)
    append_without_lock(table, ("kvar", "vier", 4, 4))
    out, errors = tool.communicate(b"hundo,Hund\n", timeout=30)
    assert tool.returncode == 3, out + errors
    assert b"another program wrote to the file" in errors
    data = table.read_bytes()
    assert int.from_bytes(data[4:8], "little") == 4
    assert data[HEADER_LENGTH:HEADER_LENGTH + 3 * RECORD_LENGTH] == TABLE[HEADER_LENGTH:-1]
    assert data[HEADER_LENGTH + 3 * RECORD_LENGTH:] == word_table_bytes([("kvar", "vier", 4, 4)])[HEADER_LENGTH:]


# repair mends the count alone; a table that the trainer would refuse for
# another reason is left as it is, and the reason named.
@pytest.mark.parametrize("case", ["no field F1", "header past the end", "more records than the limit"])
def test_repair_leaves_a_table_that_a_count_would_not_mend(tmp_path, case):
    data = {
        "no field F1": with_count(TABLE[:32] + b"G" + TABLE[33:], 1),
        "header past the end": with_count(HEADER_PAST_END, 3),
        "more records than the limit": with_count(word_table_bytes(PAIRS * 21846), 1),
    }[case]
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(data)
    code, out, errors = run_tool("repair", table)
    assert code == 3, out + errors
    assert f"cannot repair {table}: " in errors
    assert table.read_bytes() == data


# A sparse file of 500 GB whose header counts one record and which holds no
# end-of-file marker: the records beyond the count are looked at only as far
# as a word table may reach, not one by one to the end of the file.
@pytest.mark.parametrize("command", ["check", "find", "stats", "repair"])
def test_a_sparse_file_far_beyond_its_count_is_judged_without_reading_it_all(tmp_path, command):
    table = tmp_path / "vortoj.dbf"
    with open(table, "wb") as out:
        out.write(with_count(TABLE, 1)[:HEADER_LENGTH + RECORD_LENGTH])
        out.truncate(HEADER_LENGTH + 500_000_000_000 // RECORD_LENGTH * RECORD_LENGTH)
    arguments = {"find": ["u"]}.get(command, [])
    code, out, errors = run_tool(command, table, *arguments)
    assert code in (1, 3), out + errors
    if command != "repair":
        assert "the header counts 1 record, but the file holds more than 65535 whole records" in out + errors
    else:
        assert "the file holds more than the 65535 records the trainer can count" in errors
    assert table.stat().st_blocks * 512 < 1 << 20, "nothing was written into the holes"
