"""Tables made and filled by nelvas-table, read by independent readers
(python3-dbfread, python3-dbf) and brought out and in again unchanged."""
import csv
import datetime
import io
import resource
import signal

import dbf
import dbfread
import pytest

from tool_helpers import program_form, records_of, run_tool

PAIRS = [("ĉevalo", "das Pferd", 1, 1), ("aŭto", "das Auto", 0, 9), ("ŝipo", "das Schiff", 5, 2),
         ("Ĝis revido!", "Auf Wiedersehen!", 3, 3), ("sed", "aber, sondern", 7, 0),
         ("citilo", 'das "Zitat"', 4, 4), ("ĵaŭdo", "der Donnerstag", 2, 8),
         ("knabino", "das Mädchen", 6, 6), ("strato", "die Straße", 9, 1), ("Ĥ^x", "Äpfel Öl Übel", 8, 5)]


def csv_of(pairs):
    def quoted(word):
        return '"' + word.replace('"', '""') + '"' if any(c in word for c in ',"') else word
    return "".join(f"{quoted(e)},{quoted(g)},{a},{b}\n" for e, g, a, b in pairs).encode()


@pytest.fixture
def filled(tmp_path):
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    assert run_tool("import", path, "-", stdin=csv_of(PAIRS))[0] == 0
    return path


def test_new_table_opens_in_dbfread_and_dbf(tmp_path):
    path = tmp_path / "nova.dbf"
    assert run_tool("new", path, "--width", "25")[0] == 0
    table = dbfread.DBF(str(path), encoding="cp437")
    assert [(f.name, f.type, f.length, f.decimal_count) for f in table.fields] == [
        ("F1", "C", 25, 0), ("F2", "C", 25, 0), ("F12", "N", 1, 0), ("F21", "N", 1, 0)]
    assert len(table) == 0
    assert table.date == datetime.date.today()
    with dbf.Table(str(path)) as other:
        assert other.field_names == ["f1", "f2", "f12", "f21"]
        assert len(other) == 0


def test_imported_pairs_read_back_in_dbfread_and_dbf(filled):
    rows = list(dbfread.DBF(str(filled), encoding="cp437"))
    assert [(r["F1"], r["F2"], r["F12"], r["F21"]) for r in rows] == [
        (program_form(e).decode("cp437"), g, a, b) for e, g, a, b in PAIRS]
    with dbf.Table(str(filled), codepage="cp437") as other:
        assert len(other) == len(PAIRS)
        assert other[1].f1.rstrip() == "a\u00fato" and int(other[1].f21) == 9


def test_export_turns_the_table_form_back_into_letters(filled):
    code, out, err = run_tool("export", filled)
    assert (code, err) == (0, "")
    lines = out.splitlines()
    assert lines[0] == "Esperanto,Deutsch,D->E,E->D"
    assert lines[1:] == csv_of(PAIRS).decode().splitlines()


def test_raw_export_keeps_the_stored_forms(filled):
    code, out, _ = run_tool("export", filled, "--raw", "--tsv")
    assert code == 0
    rows = [line.split("\t") for line in out.splitlines()[1:]]
    assert rows[0] == ["^cevalo", "das Pferd", "1", "1"]
    assert rows[1] == ["aúto", "das Auto", "0", "9"]
    assert rows[4] == ["sed", "aber, sondern", "7", "0"]


@pytest.mark.parametrize("options", [(), ("--tsv",), ("--raw",), ("--raw", "--tsv")])
def test_export_then_import_gives_the_same_words_and_levels(filled, tmp_path, options):
    code, out, _ = run_tool("export", filled, *options)
    assert code == 0
    copy = tmp_path / "kopio.dbf"
    run_tool("new", copy)
    code, report, err = run_tool("import", copy, "-", stdin=out.encode())
    assert (code, err) == (0, "")
    assert f"{len(PAIRS)} pairs stored" in report
    assert records_of(copy) == records_of(filled)


def test_round_trip_into_a_wider_table(filled, tmp_path):
    wide = tmp_path / "larga.dbf"
    run_tool("new", wide, "--width", "60")
    run_tool("import", wide, "-", stdin=run_tool("export", filled)[1].encode())
    assert records_of(wide) == records_of(filled)


def test_import_that_runs_out_of_room_keeps_a_sound_table(tmp_path):
    path = tmp_path / "plena.dbf"
    run_tool("new", path)
    header, record = 161, 83
    limit = header + 10 * record + 40  # room for ten records and part of the eleventh

    def small_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    listing = "".join(f"vorto{n},Wort {n}\n" for n in range(100)).encode()
    code, out, err = run_tool("import", path, "-", stdin=listing, preexec_fn=small_files)
    assert code == 3
    assert "10 pairs stored" in out
    assert "writing line 11 failed" in err
    assert run_tool("check", path)[0] == 0
    assert [r[0] for r in records_of(path)] == [f"vorto{n}".encode() for n in range(10)]


# Words that a spreadsheet takes for formulas, and one that begins with the
# guard itself; the last two are left as they are.
FORMULA_LIKE = [("=HYPERLINK(\"http://x\")", "Verweis", 1, 2), ("+1", "plus eins", 2, 3), ("-ej-", "Ort", 3, 4),
                ("@SUMME(A1)", "=1+1", 4, 5), ("'apostrofo", "-los", 5, 6), ("hundo", "der Hund", 6, 7),
                ("a=b", "x+y", 7, 8)]


@pytest.mark.parametrize("separator", ["csv", "tsv"])
def test_export_for_spreadsheets_makes_formula_cells_inert_and_import_takes_it_back(tmp_path, separator):
    original = tmp_path / "vortoj.dbf"
    assert run_tool("new", original)[0] == 0
    assert run_tool("import", original, "-", stdin=csv_of(FORMULA_LIKE))[0] == 0
    tsv = ["--tsv"] if separator == "tsv" else []
    code, plain, _ = run_tool("export", original, *tsv)
    assert code == 0
    rows = [line.split("\t" if tsv else ",") for line in plain.splitlines()[1:]]
    assert [row[0] for row in rows][2:5] == ["-ej-", "@SUMME(A1)", "'apostrofo"], "the default stays as stored"
    code, guarded, _ = run_tool("export", original, *tsv, "--spreadsheet")
    assert code == 0
    cells = list(csv.reader(io.StringIO(guarded), delimiter="\t" if tsv else ","))[1:]
    inert = lambda word: "'" + word if word[0] in "=+-@'" else word
    assert [row[:2] for row in cells] == [[inert(e), inert(g)] for e, g, _, _ in FORMULA_LIKE]
    copy = tmp_path / "kopio.dbf"
    assert run_tool("new", copy)[0] == 0
    code, _, errors = run_tool("import", copy, "-", "--spreadsheet", stdin=guarded.encode())
    assert (code, errors) == (0, "")
    assert records_of(copy) == records_of(original)
