"""A table holds at most 65,535 pairs, the most the trainer counts: the table
tool's import stores up to the limit and names the first line it does not
store, the trainer's key 7 on a full table stays on the main menu and says so on
its last row, and the table opens again at the next start either way. The full
table is built once for all cases."""

import struct

import dbfread
import pytest

from fault_helpers import reach_main_menu, start_trainer
from test_trainer_run import in_main_menu
from tool_helpers import run_tool
from word_tables import bench_word_pairs, word_table_bytes

LIMIT = 65535
HEADER_LENGTH = 32 + 4 * 32 + 1
RECORD_LENGTH = 1 + 20 + 20 + 1 + 1
FULL_WARNING = "ATENTU: la datenaro jam havas 65535 vortparojn; nenio plu estos aldonita."
BEYOND = ": the table holds 65535 pairs, as many as the trainer can count; neither this pair nor any after it is stored"


@pytest.fixture(scope="module")
def full_table():
    return word_table_bytes(bench_word_pairs(LIMIT))


def first_records(table_bytes, records):
    """The table cut to its first `records` records, counted in the header."""
    cut = bytearray(table_bytes[:HEADER_LENGTH + records * RECORD_LENGTH] + b"\x1a")
    cut[4:8] = struct.pack("<I", records)
    return bytes(cut)


def last_pairs(path, count):
    records = list(dbfread.DBF(str(path), encoding="cp437", char_decode_errors="strict"))
    assert len(records) == LIMIT
    return [(r["F1"], r["F2"], r["F12"], r["F21"]) for r in records[-count:]]


@pytest.mark.parametrize("records, stored", [(LIMIT - 2, 2), (LIMIT, 0)])
def test_import_stores_up_to_the_limit_and_names_the_first_line_not_stored(tmp_path, full_table, records, stored):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(first_records(full_table, records))
    listed = tmp_path / "listo.csv"
    listed.write_text("unu,eins\ndu,zwei\ntri,drei\n\nkvar,vier\n")
    code, out, err = run_tool("import", table, listed)
    assert code == 1
    first_refused = stored + 1
    assert f"{listed}:{first_refused}{BEYOND}" in err
    assert out == f"{table}: {stored} pairs stored, {4 - stored} lines not stored\n"
    assert last_pairs(table, 3)[3 - stored:] == [("unu", "eins", 1, 1), ("du", "zwei", 1, 1)][:stored]
    if stored == 0:
        assert table.read_bytes() == first_records(full_table, LIMIT), "a full table is not written"
    assert run_tool("check", table)[0] == 0


def test_a_dry_run_counts_the_limit_as_the_import_does(tmp_path, full_table):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(first_records(full_table, LIMIT - 2))
    before = table.read_bytes()
    code, out, err = run_tool("import", table, "-", "--dry-run", stdin=b"unu,eins\ndu,zwei\ntri,drei\n")
    assert code == 1
    assert f"standard input:3{BEYOND}" in err
    assert out == ("Esperanto,Deutsch,D->E,E->D\nunu,eins,1,1\ndu,zwei,1,1\n"
                   f"# {table}: 2 pairs would be stored, 1 line not stored; --dry-run stored nothing\n")
    assert table.read_bytes() == before


def full_warning_on_main_menu(term):
    return in_main_menu(term) and term.line(25) == FULL_WARNING


def test_key_7_on_a_full_table_stays_on_the_main_menu_and_says_so(tmp_path, full_table):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(first_records(full_table, LIMIT - 1))
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        term.send(b"7")
        term.wait_for("Aldonu novan vorton (65535)")
        assert term.line(25) == ""
        term.send("nova\r")
        term.wait_for("(D) = ")
        term.send("neu\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send(b"j")
        # The pair fills the table: back on the main menu, which says so.
        term.wait_for(full_warning_on_main_menu)
        assert term.row_colours(25)[:len(FULL_WARNING)] == "r" * len(FULL_WARNING)
        term.send(b"3")  # the next menu key takes the warning away
        term.wait_for(lambda t: in_main_menu(t) and t.line(25) == "")
        term.send(b"7")
        term.wait_for(full_warning_on_main_menu)
        assert "Aldonu novan" not in term.output.decode("utf-8", "replace").split("Aldonu novan vorton (65535)")[-1]
        term.send(b"8")
        assert term.wait_exit() == 0
    after = table.read_bytes()
    assert after[4:8] == struct.pack("<I", LIMIT)
    assert len(after) == HEADER_LENGTH + LIMIT * RECORD_LENGTH + 1
    assert last_pairs(table, 2) == [("vorto65534", "Wort65534", 4, 3), ("nova", "neu", 1, 1)]
    # The next run opens the full table and refuses key 7 at once.
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        term.send(b"7")
        term.wait_for(full_warning_on_main_menu)
        term.send(b"8")
        assert term.wait_exit() == 0
        assert "Aldonu novan" not in term.output.decode("utf-8", "replace")
    assert table.read_bytes() == after
