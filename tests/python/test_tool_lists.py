"""Word lists in and out of the table tool as people have them: the German
column exported as it stands, blank and deleted records brought back, the
options that say how a list is written, and the summary of an import."""
import os
import shlex
import subprocess

import dbfread
import pytest

from tool_helpers import TOOL, file_state, records_of, run_tool
from word_tables import word_table_bytes

USAGE, INCOMPLETE, FILE_ERROR = 2, 1, 3
HEADER, RECORD = 161, 83


def table_file(path, pairs, deleted=()):
    """A table of width 40 with the pairs; the records numbered in `deleted` (from 0) flagged "*"."""
    data = bytearray(word_table_bytes(pairs, width=40))
    for k in deleted:
        data[HEADER + k * RECORD] = ord("*")
    path.write_bytes(bytes(data))
    return path


def record_bytes(path):
    data = path.read_bytes()
    return data[HEADER:]


@pytest.fixture
def table(tmp_path):
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    return path


def test_export_keeps_the_german_word_as_it_stands(tmp_path):
    path = table_file(tmp_path / "t.dbf", [("Per\u00fa", "Per\u00fa", 1, 1), ("a^co", "a^c", 2, 3)])
    code, out, err = run_tool("export", path)
    assert (code, err) == (0, "")
    assert out.splitlines()[1:] == ["Per\u016d,Per\u00fa,1,1", "a\u0109o,a^c,2,3"]


def test_blank_and_deleted_records_come_back_byte_for_byte(tmp_path):
    # Key 7 and Enter on both words stores a pair of blanks; other programs
    # mark records deleted, which the trainer still serves.
    pairs = [("", "", 1, 1), ("hundo", "", 2, 2), ("", "der Hund", 3, 3), ("#1", "eins", 4, 4),
             ("du", "zwei", 5, 5), ("du", "zwei", 5, 5)]
    original = table_file(tmp_path / "t.dbf", pairs, deleted=[4])
    for options in [(), ("--tsv",), ("--raw",)]:
        code, out, _ = run_tool("export", original, *options)
        assert code == 0
        assert out.splitlines()[5].endswith("*")
        copy = tmp_path / f"kopio{len(options)}{options[0][2:] if options else ''}.dbf"
        assert run_tool("new", copy)[0] == 0
        code, report, err = run_tool("import", copy, "-", stdin=out.encode())
        assert (code, err) == (0, ""), options
        assert "6 pairs stored, 0 lines not stored" in report
        assert record_bytes(copy) == record_bytes(original), options
    assert [r["F1"] for r in dbfread.DBF(str(copy), encoding="cp437")] == ["", "hundo", "", "#1", "du"]


def test_summary_counts_in_the_singular_and_the_pairs_skipped(table):
    code, out, _ = run_tool("import", table, "-", stdin=b"unu,eins\nunu\n")
    assert code == INCOMPLETE
    assert out.endswith(": 1 pair stored, 1 line not stored\n")
    code, out, _ = run_tool("import", table, "-", stdin=b"unu,eins\ndu,zwei\n")
    assert code == 0
    assert out.endswith(": 1 pair stored, 0 lines not stored, 1 pair already in the table skipped\n")
    assert run_tool("import", table, "-", "--keep-duplicates", stdin=b"unu,eins\n")[0] == 0
    assert [r[0] for r in records_of(table)] == [b"unu", b"du", b"unu"]


def test_list_options(table, tmp_path):
    latin = tmp_path / "latin.csv"
    latin.write_bytes("knabino;das Mädchen, die Maid\n".encode("latin-1"))
    assert run_tool("import", table, latin, "--encoding", "latin1")[0] == 0
    assert run_tool("import", table, "-", "--separator", "tab", "--as-written",
                    stdin="cxevalo\tdas Pferd, der Gaul\n".encode())[0] == 0
    assert run_tool("import", table, "-", "--x-system", "--columns", "de,eo",
                    stdin="das Schiff,sxipo\n".encode())[0] == 0
    assert records_of(table)[:3] == [(b"knabino", b"das M\x84dchen, die Maid", b"1", b"1"),
                                     (b"cxevalo", b"das Pferd, der Gaul", b"1", b"1"),
                                     (b"^sipo", b"das Schiff", b"1", b"1")]


def test_an_x_system_list_stores_nothing_and_names_the_command_that_stores_it_right(table, tmp_path):
    listing = tmp_path / "mia listo.csv"
    listing.write_bytes(b"cxevalo;das Pferd\nsxipo;das Schiff\n")
    before = file_state(table)
    code, out, err = run_tool("import", table, listing, "--level", "3", "--dry-run")
    assert (code, out) == (FILE_ERROR, "")
    assert file_state(table) == before
    assert err.count("--x-system") == 1 and "2 Esperanto words are written in the x-system" in err
    command = err.split('"')[1]
    assert command == f"nelvas-table import {table} '{listing}' --level 3 --x-system"
    # The command named, run as the shell reads it, stores the letters.
    result = subprocess.run(command.replace("nelvas-table", shlex.quote(os.path.abspath(TOOL)), 1), shell=True,
                            capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert records_of(table) == [(b"^cevalo", b"das Pferd", b"3", b"3"), (b"^sipo", b"das Schiff", b"3", b"3")]
    # --as-written stores them as they are, with the hint.
    code, _, err = run_tool("import", table, listing, "--as-written", "--keep-duplicates")
    assert code == 0 and "stored as written, as --as-written says" in err
    assert records_of(table)[2:] == [(b"cxevalo", b"das Pferd", b"1", b"1"), (b"sxipo", b"das Schiff", b"1", b"1")]


def test_a_tables_own_export_comes_back_as_the_table_held_it(table, tmp_path):
    # Words stored as written come back from their export so, with the hints.
    assert run_tool("import", table, "-", "--as-written", stdin=b"cxevalo,das Pferd\nka?o,Katze\n")[0] == 0
    code, exported, _ = run_tool("export", table)
    assert code == 0
    copy = tmp_path / "kopio.dbf"
    assert run_tool("new", copy)[0] == 0
    code, _, err = run_tool("import", copy, "-", stdin=exported.encode())
    assert code == 0
    assert err.count("as the table that the export comes from held them") == 2
    assert records_of(copy) == records_of(table)


def test_dry_run_shows_what_would_be_stored_and_writes_nothing(table):
    assert run_tool("import", table, "-", stdin="hundo,der Hund\n".encode())[0] == 0
    before = file_state(table)
    listing = "hundo,der Hund\n\u0109evalo,\"das Pferd, der Gaul\",2,3\nkato\n# komento\n".encode()
    code, out, err = run_tool("import", table, "-", "--dry-run", stdin=listing)
    assert code == INCOMPLETE
    assert out == ("Esperanto,Deutsch,D->E,E->D\n\u0109evalo,\"das Pferd, der Gaul\",2,3\n"
                   f"# {table}: 1 pair would be stored, 1 line not stored, 1 pair already in the table skipped; "
                   "--dry-run stored nothing\n")
    assert "standard input:3: malformed line" in err
    assert file_state(table) == before
    # What it showed is a list that import reads: the same pair is stored.
    assert run_tool("import", table, "-", stdin=out.encode())[0] == 0
    assert records_of(table)[1] == (b"^cevalo", b"das Pferd, der Gaul", b"2", b"3")



@pytest.mark.parametrize("option", [("--separator", "space"), ("--encoding", "cp850"), ("--columns", "eo"),
                                    ("--columns", "eo,de,tags")])
def test_wrong_list_options_are_usage_errors(table, option):
    before = file_state(table)
    code, _, err = run_tool("import", table, "-", *option, stdin=b"a,b\n")
    assert code == USAGE and "import --help" in err
    assert file_state(table) == before


def test_a_list_in_another_encoding_stores_nothing(table, tmp_path):
    listing = tmp_path / "listo.csv"
    listing.write_bytes("kato,die Katze\nknabino,das Mädchen\n".encode("latin-1"))
    before = file_state(table)
    code, out, err = run_tool("import", table, listing)
    assert code == FILE_ERROR and out == ""
    assert f"{listing}:2: not valid UTF-8 (byte 0xE4 in column 14); not stored" in err
    assert "nothing imported" in err and "--encoding latin1" in err
    assert file_state(table)[0] == before[0]
