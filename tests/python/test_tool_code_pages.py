"""The code page of a table's words, and the words the tool writes: import,
edit and export read and write a table in the code page that header byte
29 names (ogr2ogr writes 0x57, python3-dbf 0x03, both Windows-1252), a
letter that the page cannot hold is refused with the reason, and a table
whose code page is not known takes no word, exit 3 naming check; repair
--mark-cp437 sets the driver of a table that names none (LibreOffice, R,
pyshp write 0) once its words are found to be code page 437, so that
readers that go by the byte read its letters."""
import struct

import dbfread
import pytest

from tool_helpers import records_of, run_tool
from word_tables import word_table_bytes

PAIRS = [("hundo", "der Hund", 1, 2), ("verda", "grün", 0, 9)]
LINE = b"domo,das Haus\n"


def table_with_driver(path, driver, pairs=PAIRS):
    data = bytearray(word_table_bytes(pairs, width=40))
    data[29] = driver
    path.write_bytes(bytes(data))
    return bytes(data)


def table_in(path, driver, encoding, pairs=PAIRS):
    """The pairs with their words in `encoding`, header byte 29 `driver`."""
    data = bytearray(word_table_bytes([("", "", level_de, level_ed) for _, _, level_de, level_ed in pairs], width=40))
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    for k, (esperanto, german, _, _) in enumerate(pairs):
        at = header_length + k * record_length + 1
        # A lone surrogate escape stands for a byte of another encoding.
        data[at:at + 80] = b"".join(word.encode(encoding, "surrogateescape").ljust(40) for word in (esperanto, german))
    data[29] = driver
    path.write_bytes(bytes(data))
    return bytes(data)


# Tables of the code pages that other writers give, each with "grün" in its own encoding.
PAGES = [(0x57, "cp1252"), (0x03, "cp1252"), (0x02, "cp850"), (0x01, "cp437")]


@pytest.mark.parametrize("driver, encoding", PAGES)
def test_words_are_written_into_a_table_in_its_own_code_page(tmp_path, driver, encoding):
    path = tmp_path / "vortoj.dbf"
    table_in(path, driver, encoding)
    code, out, err = run_tool("import", path, "-", stdin="domo,das Häuschen\n".encode())
    assert (code, err) == (0, ""), out + err
    code, out, err = run_tool("edit", path, "1", "--de", "die Hündin")
    assert (code, err) == (0, ""), out + err
    assert out.splitlines()[1] == "after\t1\thundo\tdie Hündin\t1\t2"
    # dbfread goes by byte 29 and reads every record alike.
    assert [(r["F1"], r["F2"]) for r in dbfread.DBF(str(path))] == [
        ("hundo", "die Hündin"), ("verda", "grün"), ("domo", "das Häuschen")]
    assert run_tool("export", path)[1].splitlines()[1:] == ["hundo,die Hündin,1,2", "verda,grün,0,9", "domo,das Häuschen,1,1"]
    assert run_tool("find", path, "HÜNDIN")[1] == "1\thundo\tdie Hündin\t1\t2\n"


@pytest.mark.parametrize("driver, encoding", PAGES[:3])
def test_a_letter_the_code_page_cannot_hold_is_refused_with_the_reason(tmp_path, driver, encoding):
    path = tmp_path / "vortoj.dbf"
    before = table_in(path, driver, encoding)
    code, out, err = run_tool("import", path, "-", stdin="ĉevalo,das Pferd\n".encode())
    assert code == 1, out + err
    page = "Windows-1252" if encoding == "cp1252" else "code page 850"
    assert f'the Esperanto word "ĉevalo": "ĉ" (U+0109) has no place in {page}, the table\'s code page' in err
    code, out, err = run_tool("edit", path, "1", "--eo", "ĉevalo")
    assert code == 2 and f'"ĉ" (U+0109) has no place in {page}' in err, out + err
    assert path.read_bytes() == before


UNKNOWN = [
    ("a driver of a code page not read", lambda p: table_with_driver(p, 0x7A),
     "is not known: header byte 29 (the language driver) is 0x7A"),
    ("Windows-1252 in a table that names none", lambda p: table_in(p, 0x00, "cp1252"),
     "its words are neither UTF-8 nor the letters of code page 437 (record 2)"),
    ("UTF-8 beside code page 437", lambda p: table_in(p, 0x00, "utf-8", [("verda", "grün", 1, 1),
                                                                        ("piedo", "der Fu\udce1", 1, 1)]),
     "its words hold UTF-8 beside bytes that are no UTF-8"),
]


@pytest.mark.parametrize("name, make, described", UNKNOWN, ids=[u[0] for u in UNKNOWN])
def test_a_table_of_an_unknown_code_page_takes_no_word_and_names_check(tmp_path, name, make, described):
    path = tmp_path / "vortoj.dbf"
    make(path)
    before = path.read_bytes()
    for command in (("import", path, "-"), ("edit", path, "1", "--eo", "hundino")):
        code, out, err = run_tool(*command, stdin=LINE)
        assert code == 3, out + err
        assert described in err.splitlines()[0]
        assert err.splitlines()[1] == f'"nelvas-table check {path}" tells more.'
        assert path.read_bytes() == before
    code, out, _ = run_tool("check", path)
    assert code == 1 and described in out
    # Levels are digits, alike in every code page: they may be set.
    assert run_tool("edit", path, "1", "--level-de", "5")[0] == 0


def test_levels_are_digits_in_every_code_page_and_edit_sets_them(tmp_path):
    path = tmp_path / "vortoj.dbf"
    table_with_driver(path, 0x57)
    code, out, err = run_tool("edit", path, "2", "--level-de", "5")
    assert (code, err) == (0, ""), out + err
    assert records_of(path)[1][2] == b"5"


@pytest.mark.parametrize("driver", [0x00, 0x01, 0x1B])
def test_words_are_written_into_a_table_of_code_page_437_or_none(tmp_path, driver):
    path = tmp_path / "vortoj.dbf"
    table_with_driver(path, driver)
    assert run_tool("import", path, "-", stdin=LINE)[0] == 0
    assert run_tool("edit", path, "1", "--eo", "hundino")[0] == 0
    assert [r[0].rstrip() for r in records_of(path)] == [b"hundino", b"verda", b"domo"]


# (driver, pairs, marked, what the refusal names)
MARKINGS = [
    ("none named, words of 437", 0x00, PAIRS, True, None),
    ("none named, an empty table", 0x00, [], True, None),
    ("none named, Latin-1 bytes", 0x00, [("verda", b"gr\xfcn"), ("blua", b"blau")], False,
     'record 1, F2: "grⁿn" (byte 0xFC)'),
    ("none named, UTF-8 bytes", 0x00, [("verda", "grün".encode())], False, 'record 1, F2: "gr├╝n" (byte 0xC3)'),
    ("1252 named, plain ASCII", 0x57, [("hundo", "der Hund", 1, 2)], True, None),
    ("1252 named, a letter beyond ASCII", 0x57, PAIRS, False, 'record 2, F2: "grün" (byte 0x81)'),
]


def pairs_bytes(pairs):
    """Pairs whose German word may be raw bytes, for words in another code page."""
    rows = []
    for pair in pairs:
        esperanto, german = pair[0], pair[1]
        rows.append((esperanto, german.decode("cp437") if isinstance(german, bytes) else german, 1, 1))
    return rows


@pytest.mark.parametrize("name, driver, pairs, marked, named", MARKINGS, ids=[m[0] for m in MARKINGS])
def test_repair_marks_a_table_as_code_page_437_only_when_its_words_are(tmp_path, name, driver, pairs, marked, named):
    path = tmp_path / "vortoj.dbf"
    before = table_with_driver(path, driver, pairs_bytes(pairs))
    code, out, err = run_tool("repair", path, "--mark-cp437")
    after = path.read_bytes()
    if not marked:
        assert code == 3, out + err
        assert err.startswith(f"nelvas-table: not marked: {path} holds 1 word ")
        assert named in err
        assert after == before
        return
    assert (code, err) == (0, ""), out + err
    assert out.splitlines()[-1] == f"{path}: header byte 29 is now 0x01: its words are code page 437"
    assert after[29] == 0x01 and after[:29] + after[30:] == before[:29] + before[30:]
    # Readers that go by the byte now read the letters without being told.
    assert [(r["F1"], r["F2"]) for r in dbfread.DBF(str(path))] == [(p[0], p[1]) for p in pairs]
    assert run_tool("repair", path, "--mark-cp437")[1].endswith("names code page 437 already; nothing to mark\n")
    assert path.read_bytes() == after


def test_repair_without_the_option_leaves_byte_29(tmp_path):
    path = tmp_path / "vortoj.dbf"
    before = table_with_driver(path, 0x00)
    code, out, _ = run_tool("repair", path)
    assert code == 0 and "nothing to repair" in out
    assert path.read_bytes() == before


@pytest.mark.parametrize("driver, pairs, noted", [
    (0x00, PAIRS, True),                              # "grün": dbfread would fail on it
    (0x00, [("hundo", "der Hund", 1, 2)], False),     # plain ASCII reads alike everywhere
    (0x01, PAIRS, False),                             # marked already
])
def test_check_notes_a_table_that_names_no_code_page_and_the_way_to_mark_it(tmp_path, driver, pairs, noted):
    path = tmp_path / "vortoj.dbf"
    table_with_driver(path, driver, pairs)
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err
    lines = out.splitlines()
    assert lines[0].endswith("nothing is wrong")
    note = (f'  note: header byte 29 (the language driver) names no code page, so dbfread, python3-dbf and in2csv '
            f'fail on its letters beyond ASCII unless told cp437; "nelvas-table repair --mark-cp437 {path}" '
            f'marks it as code page 437')
    assert lines[1].startswith("  code page: code page 437, ")
    assert lines[2:] == ([note] if noted else [])


NAMED = [
    (0x57, "cp1252", None, "Windows-1252, as header byte 29 (the language driver, 0x57) names it"),
    (0x02, "cp850", None, "code page 850, as header byte 29 (the language driver, 0x02) names it"),
    (0x00, "utf-8", "UTF-8", 'UTF-8, as the .cpg file beside it says ("UTF-8"; header byte 29 is 0)'),
    (0x00, "cp1252", "1252", 'Windows-1252, as the .cpg file beside it says ("1252"; header byte 29 is 0)'),
    (0x00, "utf-8", None, "UTF-8, judged by its words (header byte 29 is 0 and no .cpg file names one)"),
]


@pytest.mark.parametrize("driver, encoding, cpg, named", NAMED)
def test_check_names_the_code_page_and_how_it_was_judged_and_offers_no_marking(tmp_path, driver, encoding, cpg,
                                                                              named):
    path = tmp_path / "vortoj.dbf"
    table_in(path, driver, encoding)
    if cpg:
        (tmp_path / "vortoj.cpg").write_text(cpg)
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err
    assert out.splitlines()[1:] == [f"  code page: {named}"]
    # No UTF-8 warning for a table of UTF-8, and no way to mark it as 437.
    assert "--mark-cp437" not in out
