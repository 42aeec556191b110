"""nelvas-table on tables written by other tools: check names a reason for
each (none is a word table), nothing crashes, and no file changes."""
import glob
import os
import shutil

import pytest

from tool_helpers import PEERS, file_state, run_tool

if not os.path.isdir(PEERS):
    pytest.skip(f"no peer tables at {PEERS}", allow_module_level=True)

PEER_FILES = sorted(glob.glob(os.path.join(PEERS, "*.dbf")))


def test_the_peer_tables_are_there():
    assert len(PEER_FILES) >= 30


@pytest.mark.parametrize("path", PEER_FILES, ids=os.path.basename)
def test_check_refuses_each_peer_with_a_reason(path):
    before = file_state(path)
    code, out, err = run_tool("check", path)
    lines = out.splitlines()
    # A file that export and stats refuse is one that cannot be used (3), as
    # they say; a word table with problems is a report of problems (1).
    unusable = lines[0].endswith(": not a word table the trainer can use")
    assert code == (3 if unusable else 1), out + err
    assert lines[0].startswith(path + ": ")
    assert len(lines) >= 2 and all(line.startswith("  ") and len(line) > 10 for line in lines[1:])
    assert file_state(path) == before


@pytest.mark.parametrize("path", PEER_FILES, ids=os.path.basename)
def test_export_and_import_leave_each_peer_unchanged(path, tmp_path):
    copy = tmp_path / os.path.basename(path)
    shutil.copy(path, copy)
    before = file_state(copy)
    code, out, err = run_tool("export", copy)
    assert code == 3 and out == "" and "cannot export" in err
    code, out, err = run_tool("import", copy, "-", stdin=b"hundo,der Hund\n")
    assert code == 3 and "nothing imported" in err
    assert file_state(copy) == before
