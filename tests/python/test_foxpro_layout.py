"""A word table in FoxPro's layout: 263 bytes behind the descriptors'
terminator (the name of a database container, then zeros), the records
after them. Its fields end at the terminator for every reader of the
program: the trainer serves it, check finds the four word fields and
nothing wrong, import appends after the area and keeps it, export reads
it. The peer table of that layout shows its own 11 fields."""
import os
import struct

import dbfread
import pytest

from fault_helpers import reach_main_menu, start_trainer
from tool_helpers import PEERS, run_tool
from word_tables import word_table_bytes

PAIRS = [("hundo", "der Hund", 1, 2), ("kato", "die Katze", 3, 4)]
AREA = b"vortoj.dbc".ljust(263, b"\0")


def foxpro_table(path):
    data = bytearray(word_table_bytes(PAIRS, width=40))
    header_length = struct.unpack_from("<H", data, 8)[0]
    data[8:10] = struct.pack("<H", header_length + len(AREA))
    path.write_bytes(bytes(data[:header_length] + AREA + data[header_length:]))
    return header_length


def test_the_tool_reads_and_appends_after_the_area(tmp_path):
    path = tmp_path / "vortoj.dbf"
    terminator_at = foxpro_table(path) - 1
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, "") and out.splitlines() == [
        f"{path}: a word table of 2 records; nothing is wrong",
        "  code page: code page 437, the trainer's own: header byte 29 is 0, no .cpg file names one, and its words "
        "are plain ASCII"]
    code, out, err = run_tool("import", path, "-", stdin=b"domo,das Haus\n")
    assert (code, err) == (0, ""), out + err
    data = path.read_bytes()
    assert data[terminator_at] == 0x0D and data[terminator_at + 1:terminator_at + 1 + len(AREA)] == AREA
    code, out, _ = run_tool("export", path)
    assert out.splitlines()[1:] == ["hundo,der Hund,1,2", "kato,die Katze,3,4", "domo,das Haus,1,1"]
    # An independent reader agrees on fields and records.
    table = dbfread.DBF(str(path), encoding="cp437")
    assert table.field_names == ["F1", "F2", "F12", "F21"]
    assert [r["F2"] for r in table] == ["der Hund", "die Katze", "das Haus"]
    assert run_tool("check", path)[0] == 0


def test_the_trainer_serves_it(tmp_path):
    foxpro_table(tmp_path / "vortoj.dbf")
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert term.line(5) == "     1     1      0"  # hundo on level 1 of D->E
        assert term.line(7) == "     3     1      0"
        term.send(b"8")
        assert term.wait_exit() == 0


def test_check_of_the_peer_table_in_that_layout_counts_its_own_fields():
    path = os.path.join(PEERS, "d3_vfp_layout_03byte.dbf")
    if not os.path.exists(path):
        pytest.skip(f"no peer table {path}")
    code, out, _ = run_tool("check", path)
    assert code == 3, "no word table at all, which export and stats refuse too"
    assert "not ended by 0x0D" not in out and "northwind" not in out
    assert "there is no field F1 (the Esperanto word)" in out


def test_a_visual_foxpro_table_is_served_everywhere_and_keeps_its_area(tmp_path):
    """Version byte 0x30: the trainer drills it, check finds nothing wrong,
    import, edit and delete change it, and the area stays."""
    path = tmp_path / "vortoj.dbf"
    terminator_at = foxpro_table(path) - 1
    data = bytearray(path.read_bytes())
    data[0] = 0x30
    path.write_bytes(bytes(data))
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err
    assert "nothing is wrong" in out.splitlines()[0]
    for command in (("import", path, "-"), ("edit", path, "1", "--eo", "hundino"), ("delete", path, "2")):
        code, out, err = run_tool(*command, stdin=b"domo,das Haus\n")
        assert (code, err) == (0, ""), f"{command}: {out}{err}"
    data = path.read_bytes()
    assert data[0] == 0x30
    assert data[terminator_at] == 0x0D and data[terminator_at + 1:terminator_at + 1 + len(AREA)] == AREA
    table = dbfread.DBF(str(path), encoding="cp437")
    assert [(r["F1"], r["F2"]) for r in table] == [("hundino", "der Hund"), ("domo", "das Haus")]
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        assert term.line(5) == "     1     2      1"  # hundino D->E and domo both ways on level 1
        term.send(b"8")
        assert term.wait_exit() == 0
