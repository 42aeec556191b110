"""nelvas-table on tables that other programs write, with the faults met in
such files: check names a reason for each (none is a word table), export
and import refuse them, nothing crashes, and no file changes."""
import pytest

from foreign_tables import FOREIGN_TABLES
from tool_helpers import file_state, run_tool


@pytest.fixture(params=sorted(FOREIGN_TABLES))
def foreign(request, tmp_path):
    path = tmp_path / (request.param + ".dbf")
    path.write_bytes(FOREIGN_TABLES[request.param])
    return path


def test_check_refuses_each_with_a_reason(foreign):
    before = file_state(foreign)
    code, out, err = run_tool("check", foreign)
    lines = out.splitlines()
    # A file that export and stats refuse is one that cannot be used (3), as
    # they say; a word table with problems is a report of problems (1).
    unusable = lines[0].endswith(": not a word table the trainer can use")
    assert code == (3 if unusable else 1), out + err
    assert lines[0].startswith(str(foreign) + ": ")
    assert len(lines) >= 2 and all(line.startswith("  ") and len(line) > 10 for line in lines[1:])
    assert file_state(foreign) == before


def test_export_and_import_leave_each_unchanged(foreign):
    before = file_state(foreign)
    code, out, err = run_tool("export", foreign)
    assert code == 3 and out == "" and "cannot export" in err
    code, out, err = run_tool("import", foreign, "-", stdin=b"hundo,der Hund\n")
    assert code == 3 and "nothing imported" in err
    assert file_state(foreign) == before
