"""The one cleanup rule for the new files that killed writers leave: every
program that replaces a file, or opens a table to change it, first removes
the new files beside it that no writer holds (pack and dedupe also when
they find nothing to change, history --svg for its picture); each is
looked for by its name, never by reading the whole directory."""
import fcntl
import os
import subprocess

import pytest

from fault_helpers import HEADER_LENGTH, RECORD_LENGTH, write_table
from tool_helpers import TOOL, run_tool, traced_environment

LONG_AGO = (1_000_000_000, 1_000_000_000)


def leave_killed_writers_file(path, size=4096):
    """A new file as a killed writer leaves it: unlocked, written long ago."""
    path.write_bytes(b"\0" * size)
    os.utime(path, LONG_AGO)


@pytest.mark.parametrize("command", [["pack"], ["dedupe"]], ids=["pack", "dedupe"])
def test_a_command_with_nothing_to_change_still_removes_a_killed_rewrites_file(tmp_path, command):
    table = write_table(tmp_path)
    before = table.read_bytes()
    left = tmp_path / ".vortoj.dbf.new-0"
    leave_killed_writers_file(left, len(before))
    code, out, err = run_tool(command[0], table, *command[1:])
    assert code == 0, err
    assert table.read_bytes() == before, out
    assert not left.exists(), "the killed rewrite's table-sized file is gone"


def test_import_removes_a_killed_rewrites_file_before_it_adds(tmp_path):
    table = write_table(tmp_path)
    listing = tmp_path / "novaj.txt"
    listing.write_bytes(b"domo;das Haus\n")
    left = tmp_path / ".vortoj.dbf.new-0"
    leave_killed_writers_file(left, len(table.read_bytes()))
    code, out, err = run_tool("import", table, listing)
    assert code == 0, err
    assert b"domo" in table.read_bytes(), out
    assert not left.exists(), "the killed rewrite's table-sized file is gone"


def test_a_running_writers_file_is_left_and_named_by_check(tmp_path):
    table = write_table(tmp_path)
    running = tmp_path / ".vortoj.dbf.new-1"
    running.write_bytes(b"being written")
    with open(running, "rb+") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        assert run_tool("pack", table)[0] == 0
        assert running.exists()
        code, out, _ = run_tool("check", table)
        assert code == 1 and f"{running} is the new table of a rewrite that still runs" in out, out


def test_history_removes_what_a_killed_picture_writer_left(tmp_path):
    write_table(tmp_path)
    (tmp_path / "nelvas-history.tsv").write_text("")
    left = tmp_path / ".o.svg.new-0"
    leave_killed_writers_file(left)
    code, _, err = run_tool("history", "vortoj.dbf", "--svg", "o.svg", cwd=tmp_path)
    assert code == 0, err
    assert (tmp_path / "o.svg").read_bytes().startswith(b"<")
    assert sorted(p.name for p in tmp_path.iterdir() if ".new-" in p.name) == []


@pytest.mark.parametrize("command", [["check"], ["pack"], ["delete", "1"]], ids=["check", "pack", "delete"])
def test_leftovers_are_looked_for_by_name_in_a_full_directory(tmp_path, command):
    """A directory of 20,000 files is not read: each of the names a new
    file can have is asked for on its own."""
    for n in range(20000):
        (tmp_path / f"other{n}").touch()
    table = write_table(tmp_path)
    trace = tmp_path.parent / "trace.txt"
    result = subprocess.run(["strace", "-f", "-qq", "-e", "trace=getdents64,getdents", "-o", str(trace),
                             os.path.abspath(TOOL), *command[:1], str(table), *command[1:]],
                            capture_output=True, timeout=60, env=traced_environment())
    assert result.returncode == 0, result.stderr
    assert "getdents" not in trace.read_text(), "the directory was read"


@pytest.mark.parametrize("command", [["delete", "1"], ["pack"], ["dedupe"]], ids=["delete", "pack", "dedupe"])
def test_a_rewrite_refuses_a_table_with_a_second_name(tmp_path, command):
    """A rename would give one name the new table and leave the other with
    the old: the table is refused, as the journal is, and left alone."""
    table = write_table(tmp_path, pairs=[("hundo", "Hund", "1", "1"), ("hundo", "Hund", "1", "1"),
                                         ("kato", "Katze", "1", "1")])
    data = bytearray(table.read_bytes())
    data[HEADER_LENGTH + 2 * RECORD_LENGTH] = ord("*")  # something for pack to remove
    table.write_bytes(bytes(data))
    os.link(table, tmp_path / "t2.dbf")
    code, out, err = run_tool(command[0], table, *command[1:])
    assert code == 3, out
    assert "it has another name too (a hard link)" in err, err
    assert table.read_bytes() == bytes(data) == (tmp_path / "t2.dbf").read_bytes()
    assert os.stat(table).st_nlink == 2
