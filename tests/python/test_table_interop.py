"""The table storage against independent readers and writers.

Tables written by python3-dbf are read through table_probe (a small program
that drives the storage); tables our storage appended to are read back by
python3-dbfread; and tables written by other tools open without harm and,
where they keep the dBASE III layout, give the same field texts as dbfread.
"""
import datetime
import os
import re
import shutil
import subprocess

import dbf
import dbfread
import pytest

from foreign_tables import FOREIGN_TABLES

BUILD = os.environ.get("NELVAS_BUILD", "build")
SOURCE = os.environ.get("NELVAS_SOURCE", ".")
PROBE = os.path.join(BUILD, "tests", "table_probe")
PEERS = os.path.join(SOURCE, "..", "shared", "peer-tables")
NOT_A_TABLE = 200  # kNotATable: a file beyond the handle's limits

WORD_FIELDS = "F1 C(40); F2 C(40); F12 N(1,0); F21 N(1,0)"


def unescape(text):
    """The bytes of a text that table_probe printed with \\xNN escapes."""
    return re.sub(rb"\\x([0-9A-F]{2})", lambda m: bytes([int(m.group(1), 16)]), text.encode("ascii"))


class Probe:
    """What table_probe printed, parsed."""

    def __init__(self, lines, returncode):
        self.returncode = returncode
        self.open_status = None
        self.refusal = b""
        self.fields = []    # (name bytes, type, length, decimals, offset)
        self.records = []   # (number, status, [raw field bytes])
        self.values = []    # [value text by type] per record
        self.puts = []      # (name, status)
        self.close_status = None
        self.count_lines = {}
        for line in lines:
            parts = line.split("\t")
            kind = parts[0]
            if kind == "open":
                self.open_status = int(parts[1])
                self.refusal = unescape(parts[2])
            elif kind == "field":
                self.fields.append((unescape(parts[1]), unescape(parts[2]).decode("latin-1"),
                                    int(parts[3]), int(parts[4]), int(parts[5])))
            elif kind == "record":
                self.records.append((int(parts[1]), int(parts[2]), [unescape(p) for p in parts[3:]]))
            elif kind == "value":
                self.values.append(parts[2:])
            elif kind == "put":
                self.puts.append((parts[1], int(parts[2])))
            elif kind == "close":
                self.close_status = int(parts[1])
            else:
                self.count_lines[kind] = parts[1:]


def run_probe(*args):
    result = subprocess.run([PROBE, *map(str, args)], capture_output=True, text=True, timeout=60)
    assert result.returncode >= 0, f"table_probe died of signal {-result.returncode}: {args}"
    return Probe(result.stdout.splitlines(), result.returncode)


def write_dbf_table(path, specs, rows, deleted=()):
    table = dbf.Table(str(path), specs, dbf_type="db3", codepage="cp437")
    table.open(mode=dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in deleted:
        with table[index] as record:
            dbf.delete(record)
    table.close()


def test_word_table_written_by_dbf_reads_field_by_field(tmp_path):
    path = tmp_path / "vortoj.dbf"
    rows = [("domo", "Haus", 3, 4), ("ponto", "Brücke", 0, 9), ("arbo", "Baum", 1, 1)]
    write_dbf_table(path, WORD_FIELDS, rows, deleted=[1])
    probe = run_probe("dump", path)
    assert probe.open_status == 0
    assert [(f[0], f[1], f[2]) for f in probe.fields] == [
        (b"F1", "C", 40), (b"F2", "C", 40), (b"F12", "N", 1), (b"F21", "N", 1)]
    assert len(probe.records) == 3  # the deleted record is read like the others
    for (esperanto, german, level_de, level_ed), (_, status, texts), values in zip(
            rows, probe.records, probe.values):
        assert status == 0
        assert texts[0] == esperanto.encode("cp437").ljust(40)
        assert texts[1] == german.encode("cp437").ljust(40)
        assert values[2:] == [f"N:{level_de}", f"N:{level_ed}"]
        assert unescape(values[1][2:]) == german.encode("cp437")
    assert probe.close_status == 0


def test_other_field_types_written_by_dbf_read_by_type(tmp_path):
    path = tmp_path / "tipoj.dbf"
    rows = [("kato", 3.25, datetime.date(2001, 3, 5), True),
            ("", -1.5, None, False),
            ("Brücke", 0, datetime.date(1999, 12, 31), None)]
    write_dbf_table(path, "NOMO C(10); KVANTO N(8,2); DATO D; VERA L", rows)
    probe = run_probe("dump", path)
    assert probe.open_status == 0
    assert probe.values == [
        ["C:kato", "N:3.25", "D:05.03.2001", "L:T"],
        ["C:", "N:-1.5", "D:  .  .    ", "L:F"],
        ["C:Br\\x81cke", "N:0", "D:31.12.1999", "L:F"],
    ]
    assert probe.records[0][2][1] == b"    3.25"


def write_word_table(path, rows):
    write_dbf_table(path, WORD_FIELDS, rows)
    return path.read_bytes()


def test_appended_and_closed_table_reads_back_in_dbfread(tmp_path):
    path = tmp_path / "vortoj.dbf"
    before = write_word_table(path, [("domo", "Haus", 3, 4), ("arbo", "Baum", 1, 9)])
    probe = run_probe("append", path, "--today", "2001-03-05", "F1=kato", "F2=Katze", "F12=1", "F21=1")
    assert probe.open_status == 0 and probe.close_status == 0
    assert all(status == 0 for _, status in probe.puts)
    probe = run_probe("put", path, 2, "F21=5", "F12=2.5")
    assert probe.close_status == 0
    table = dbfread.DBF(str(path), encoding="cp437")
    records = list(table)
    assert table.header.numrecords == 3
    assert [(r["F1"], r["F2"], r["F12"], r["F21"]) for r in records] == [
        ("domo", "Haus", 3, 4), ("arbo", "Baum", 3, 5), ("kato", "Katze", 1, 1)]
    # The second run closed with today's date; the first one's was overwritten.
    assert table.date in (datetime.date.today(), datetime.date.today() - datetime.timedelta(days=1))
    after = path.read_bytes()
    assert after[0] == before[0] and after[8:32] == before[8:32]
    assert after[-1] == 0x1A and len(after) == len(before) + 83


def test_close_writes_the_given_date_as_year_since_1900(tmp_path):
    path = tmp_path / "vortoj.dbf"
    write_word_table(path, [("domo", "Haus", 3, 4)])
    run_probe("append", path, "--today", "2001-03-05", "F1=kato")
    table = dbfread.DBF(str(path))
    assert table.date == datetime.date(2001, 3, 5)
    assert path.read_bytes()[1:4] == bytes([101, 3, 5])
    assert len(list(table)) == 2


def test_values_written_by_type_read_back_in_dbfread(tmp_path):
    path = tmp_path / "tipoj.dbf"
    write_dbf_table(path, "NOMO C(6); KVANTO N(5,1); ONO N(6,2); DATO D; VERA L", [])
    for args in (["NOMO=katoj!", "KVANTO=2.25", "ONO=0.125", "DATO=05.03.2001", "VERA=T"],
                 ["NOMO=du", "KVANTO=-0.04", "ONO=-2.675", "DATO=31.12.1999", "VERA=F"]):
        assert run_probe("append", path, *args).close_status == 0
    records = list(dbfread.DBF(str(path)))
    assert [list(r.values()) for r in records] == [
        ["katoj!", 2.3, 0.13, datetime.date(2001, 3, 5), True],
        ["du", 0.0, -2.68, datetime.date(1999, 12, 31), False],
    ]


def peer_files():
    if not os.path.isdir(PEERS):
        pytest.skip(f"no peer tables at {PEERS}")
    return sorted(name for name in os.listdir(PEERS) if name.lower().endswith(".dbf"))


def scratch_copy(tmp_path, name):
    """The fixtures are shared: work on a copy, with any memo file beside it."""
    stem = os.path.splitext(name)[0]
    for other in os.listdir(PEERS):
        if os.path.splitext(other)[0] == stem:
            shutil.copy(os.path.join(PEERS, other), tmp_path / other)
            os.chmod(tmp_path / other, 0o644)
    return tmp_path / name


def test_every_peer_table_opens_without_harm(tmp_path):
    for name in peer_files():
        path = scratch_copy(tmp_path, name)
        before = path.read_bytes()
        probe = run_probe("dump", path)
        assert probe.open_status is not None, name
        if probe.open_status == NOT_A_TABLE:
            assert probe.refusal, name
        else:
            assert probe.close_status == 0, name
        assert path.read_bytes() == before, f"{name} changed by reading it"


# Files of version 3 that do not keep the dBASE III layout, or that dbfread
# cannot read, each with what our storage makes of it instead.
UNLIKE_DBASE3 = {
    # The record length is one short of the fields: refused.
    "d3_reclen_off_by_one.dbf": dict(status=NOT_A_TABLE),
    # Header length 64 gives no field at all: (64 - 33) div 32 = 0.
    "d3_no_terminator_hlen64.dbf": dict(status=0, fields=0, records=7),
    # A zero terminator, which dbfread takes for one more descriptor.
    "d3_nul_terminator.dbf": dict(status=0, fields=1, records=7),
    # Visual FoxPro body: the descriptors end at the terminator, and the
    # 263 bytes behind it are no fields, as dbfread and GDAL read it.
    "d3_vfp_layout_03byte.dbf": dict(status=0, fields=11, records=77),
    # dbfread takes the decimal byte of a C field as a high length byte.
    "d3_excel_written.dbf": dict(status=0, fields=10, records=16),
}


def dbfread_in_file_order(path):
    """dbfread's raw records, live and deleted, in the order of the file."""
    table = dbfread.DBF(str(path), raw=True, encoding="latin-1", recfactory=list,
                        ignore_missing_memofile=True)
    live, deleted = iter(list(table)), iter(list(table.deleted))
    data = path.read_bytes()
    header = table.header
    records = []
    for k in range(header.numrecords):
        flag = data[header.headerlen + k * header.recordlen:][:1]
        records.append(next(deleted if flag == b"*" else live, None))
    return table, records


def keeps_dbase3_layout(table):
    header, fields = table.header, table.fields
    slack = header.headerlen - (32 * len(fields) + 33)
    return (header.dbversion in (0x03, 0x83) and 0 <= slack < 32
            and header.recordlen == 1 + sum(f.length for f in fields))


def texts_by_name(record):
    """The text that a lookup by name finds: the first field of that name,
    names cut to 10 characters."""
    first = {}
    for name, value in record:
        first.setdefault(name.encode("latin-1")[:10], value)
    return [first[name.encode("latin-1")[:10]] for name, _ in record]


def test_peer_tables_in_dbase3_layout_read_like_dbfread(tmp_path):
    compared = []
    for name in peer_files():
        if name in UNLIKE_DBASE3:
            continue
        path = scratch_copy(tmp_path, name)
        if path.read_bytes()[0] not in (0x03, 0x83):
            continue
        table, theirs = dbfread_in_file_order(path)
        assert keeps_dbase3_layout(table), f"{name} is not in UNLIKE_DBASE3 but breaks the layout"
        probe = run_probe("dump", path)
        assert probe.open_status in (0, 100), name
        assert [f[0] for f in probe.fields] == [n.encode("latin-1")[:10] for n in table.field_names], name
        assert len(probe.records) == len(theirs), name
        for (k, _, ours), record in zip(probe.records, theirs):
            if record is not None:  # dbfread skips records flagged neither live nor deleted
                assert ours == texts_by_name(record), f"{name} record {k}"
        compared.append(name)
    assert "d3_dup_fieldname.dbf" in compared and "d3memo_83.dbf" in compared


def test_peer_tables_unlike_dbase3_read_by_our_own_rules(tmp_path):
    for name, expected in UNLIKE_DBASE3.items():
        if name not in peer_files():
            continue
        probe = run_probe("dump", scratch_copy(tmp_path, name))
        assert probe.open_status in (expected["status"], 100), name
        if expected["status"] == NOT_A_TABLE:
            assert probe.records == [] and probe.refusal, name
            continue
        assert len(probe.fields) == expected["fields"], name
        assert len(probe.records) == expected["records"], name


def test_visual_foxpro_body_reads_its_real_fields_like_dbfread(tmp_path):
    name = "d3_vfp_layout_03byte.dbf"
    if name not in peer_files():
        pytest.skip(f"{name} missing")
    path = scratch_copy(tmp_path, name)
    table, theirs = dbfread_in_file_order(path)
    probe = run_probe("dump", path)
    assert [f[0] for f in probe.fields] == [n.encode("latin-1") for n in table.field_names]
    for (k, _, ours), record in zip(probe.records, theirs):
        assert ours == [value for _, value in record], f"record {k}"


def test_tables_with_the_faults_of_other_tools_open_without_harm(tmp_path):
    for name, data in FOREIGN_TABLES.items():
        path = tmp_path / (name + ".dbf")
        path.write_bytes(data)
        probe = run_probe("dump", path)
        assert probe.open_status is not None, name
        if probe.open_status == NOT_A_TABLE:
            assert probe.refusal, name
        else:
            assert probe.close_status == 0, name
        assert path.read_bytes() == data, f"{name} changed by reading it"
