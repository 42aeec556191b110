"""Little memory (a small `ulimit -v`): import and merge end with a message
and exit code 3, the table as it was, never with an abort (exit 134) from
an allocation that failed, also on a thread that reads a part of a table."""
import os
import resource

import pytest

from tool_helpers import run_tool

# AddressSanitizer reserves terabytes of address space at its start: no
# limit on it leaves the program room to start at all.
SANITIZED = os.environ.get("NELVAS_SANITIZED") == "1"
# The smallest leaves the program room to start but not to hold a list of
# 60,000 pairs beside its table (about 1.6 and 6 MiB), nor three tables.
LIMITS = [6 << 20, 24 << 20, 40 << 20]


def limited(address_space):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return apply


def list_lines(count):
    return "".join(f"vorto{n},Wort {n},{n % 10},{n % 7}\n" for n in range(count))


@pytest.fixture
def tables(tmp_path):
    for name in ("base", "ours", "theirs"):
        assert run_tool("new", tmp_path / f"{name}.dbf")[0] == 0
    (tmp_path / "long.csv").write_text(list_lines(60000))
    (tmp_path / "half.csv").write_text(list_lines(30000))
    assert run_tool("import", tmp_path / "ours.dbf", tmp_path / "long.csv")[0] == 0
    assert run_tool("import", tmp_path / "theirs.dbf", tmp_path / "half.csv")[0] == 0
    return tmp_path


@pytest.mark.skipif(SANITIZED, reason="the sanitizers' shadow memory cannot start under an address-space limit")
@pytest.mark.parametrize("limit", LIMITS, ids=[f"{limit >> 20} MiB" for limit in LIMITS])
@pytest.mark.parametrize("command", ["import", "merge"])
def test_little_memory_ends_with_a_message_and_the_table_unchanged(tables, command, limit):
    target = tables / ("base.dbf" if command == "import" else "ours.dbf")
    before = target.read_bytes()
    arguments = ([target, tables / "long.csv"] if command == "import"
                 else [tables / "base.dbf", target, tables / "theirs.dbf"])
    code, _, err = run_tool(command, *arguments, preexec_fn=limited(limit))
    assert code in (0, 1, 3), err
    if limit == LIMITS[0]:
        assert code == 3, "6 MiB holds neither the list and its table nor the three tables"
    if code == 3:
        assert f"{command}: not enough memory" in err, err
        assert target.read_bytes() == before
