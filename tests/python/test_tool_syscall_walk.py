"""Each command that changes a table, killed at each of its system calls
that change files (strace -e inject=CALL:signal=KILL:when=N): what it leaves
is the old table or the new one, as dbfread and the tool's own reader
(export) read it, and when check calls the table sound, dbfread reads the
same pairs as the tool. An import killed between two blocks leaves the
pairs of the blocks before it, whole and counted."""
import os
import shutil
import struct
import subprocess

import dbfread
import pytest

from tool_helpers import TOOL, run_tool, traced_environment
from word_tables import word_table_bytes

# The calls at which a kill can leave a file half changed.
CALLS = ["openat", "pwrite64", "write", "fsync", "fchmod", "fchown", "flock", "rename", "renameat2", "unlink",
         "unlinkat", "close"]
SANITIZED = os.environ.get("NELVAS_SANITIZED") == "1"
PAIRS = [("unu", "eins", "1", "2"), ("du", "zwei", "3", "4"), ("du", "zwei", "3", "4"), ("tri", "drei", "5", "6")]
IMPORTED = 2048 + 10 if not SANITIZED else 300  # two blocks of the import


def table_with(pairs, deleted=(), count=None):
    data = bytearray(word_table_bytes(pairs))
    header = int.from_bytes(data[8:10], "little")
    length = int.from_bytes(data[10:12], "little")
    for k in deleted:
        data[header + (k - 1) * length] = ord("*")
    if count is not None:
        data[4:8] = struct.pack("<I", count)
    return bytes(data)


def pairs_by_export(path):
    """The pairs as the tool's own reader gives them; None when it refuses."""
    code, out, _ = run_tool("export", path, "--tsv", "--raw")
    if code != 0:
        return None
    return [tuple(line.split("\t")[:2]) for line in out.splitlines()[1:]]


def pairs_by_dbfread(path):
    try:
        return [(r["F1"], r["F2"]) for r in dbfread.DBF(str(path), encoding="cp437", char_decode_errors="replace",
                                                        ignore_missing_memofile=True)]
    except Exception:  # noqa: BLE001 - a reader that refuses the table reads nothing
        return None


def setup_import(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS[:1]))
    (d / "l.csv").write_text("".join(f"vorto{n},Wort {n}\n" for n in range(IMPORTED)))
    return d / "t.dbf", ["import", d / "t.dbf", d / "l.csv"]


def setup_edit(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS))
    return d / "t.dbf", ["edit", d / "t.dbf", "2", "--eo", "dua", "--level-de", "7"]


def setup_repair(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS, count=2))
    return d / "t.dbf", ["repair", d / "t.dbf"]


def setup_delete(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS))
    return d / "t.dbf", ["delete", d / "t.dbf", "1"]


def setup_pack(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS, deleted=[2]))
    return d / "t.dbf", ["pack", d / "t.dbf"]


def setup_dedupe(d):
    (d / "t.dbf").write_bytes(table_with(PAIRS))
    return d / "t.dbf", ["dedupe", d / "t.dbf"]


def setup_merge(d):
    (d / "base.dbf").write_bytes(table_with(PAIRS[:2]))
    (d / "ours.dbf").write_bytes(table_with(PAIRS[:2] + [("kvar", "vier", "1", "1")]))
    (d / "theirs.dbf").write_bytes(table_with([PAIRS[0], ("du", "zwei", "9", "9"), ("kvin", "fünf", "1", "1")]))
    return d / "ours.dbf", ["merge", d / "base.dbf", d / "ours.dbf", d / "theirs.dbf"]


COMMANDS = {"import": setup_import, "edit": setup_edit, "repair": setup_repair, "delete": setup_delete,
            "pack": setup_pack, "dedupe": setup_dedupe, "merge": setup_merge}


def strace(arguments, trace, inject=None):
    command = ["strace", "-f", "-qq", "-o", str(trace)]
    if inject:
        command += ["-e", "inject=%s:signal=KILL:when=%d" % inject]
    command += [os.path.abspath(TOOL)] + [str(a) for a in arguments]
    return subprocess.run(command, capture_output=True, timeout=60, env=traced_environment())


def calls_made(trace):
    """How often each call of CALLS was made in the trace."""
    counts = {}
    for line in open(trace).read().splitlines():
        name = line.split(None, 1)[1].split("(", 1)[0] if " " in line else ""
        if name in CALLS:
            counts[name] = counts.get(name, 0) + 1
    return counts


def judge(table, old, new):
    ours = pairs_by_export(table)
    theirs = pairs_by_dbfread(table)
    assert ours in (old, new) or ours is None and theirs == old, (ours, theirs)
    code, out, _ = run_tool("check", table)
    if code == 0:
        assert theirs == ours, "check calls the table sound, but dbfread reads it otherwise:\n" + out


def judge_import(table, old):
    """An import keeps the pairs of the blocks stored before the kill."""
    ours = pairs_by_export(table)
    theirs = pairs_by_dbfread(table)
    assert theirs is not None and theirs[:len(old)] == old
    imported = [(f"vorto{n}", f"Wort {n}") for n in range(IMPORTED)]
    assert theirs[len(old):] == imported[:len(theirs) - len(old)], "whole pairs of the list, in order"
    code, out, _ = run_tool("check", table)
    if code == 0:
        assert ours == theirs, "check calls the table sound, but dbfread reads it otherwise:\n" + out


@pytest.mark.parametrize("name", COMMANDS)
def test_a_command_killed_at_any_call_leaves_the_old_table_or_the_new_one(tmp_path, name):
    work = tmp_path / "work"
    work.mkdir()
    table, arguments = COMMANDS[name](work)
    old = pairs_by_dbfread(table)
    old_pairs = pairs_by_export(table)
    trace = tmp_path / "trace.txt"
    result = strace(arguments, trace)
    assert result.returncode in (0, 1), result.stderr
    new = pairs_by_export(table)
    counts = calls_made(trace)
    assert counts.get("pwrite64", 0) + counts.get("renameat2", 0) + counts.get("rename", 0) > 0
    for call, made in counts.items():
        for when in range(1, made + 1):
            shutil.rmtree(work)
            work.mkdir()
            table, arguments = COMMANDS[name](work)
            killed = strace(arguments, trace, (call, when))
            assert killed.returncode in (-9, 137, 0, 1), (call, when, killed.stderr)
            if name == "import":
                judge_import(table, old)
            else:
                judge(table, old_pairs, new)


def test_new_killed_at_any_call_leaves_a_table_nothing_or_an_empty_file_it_names(tmp_path):
    """new creates the file and then writes the table into it: a kill
    between the two leaves an empty file under the name, which the next new
    refuses to overwrite. It then says what the file is and how to clear it."""
    work = tmp_path / "work"
    trace = tmp_path / "trace.txt"
    work.mkdir()
    assert strace(["new", work / "t.dbf"], trace).returncode == 0
    left_empty = 0
    for call, made in calls_made(trace).items():
        for when in range(1, made + 1):
            shutil.rmtree(work)
            work.mkdir()
            killed = strace(["new", work / "t.dbf"], trace, (call, when))
            assert killed.returncode in (-9, 137, 0), (call, when, killed.stderr)
            table = work / "t.dbf"
            if not table.exists():
                continue
            if table.stat().st_size > 0:
                assert run_tool("check", table)[0] == 0, (call, when)
                continue
            left_empty += 1
            code, _, errors = run_tool("new", table)
            assert code == 3
            assert "already exists as an empty file (what a new that was stopped before it wrote the table " \
                   f'leaves; nothing is lost by removing it: rm "{table}")' in errors, errors
            table.unlink()
            assert run_tool("new", table)[0] == 0
    assert left_empty > 0, "the walk reaches the kill between the creation and the write"
