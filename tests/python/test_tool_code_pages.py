"""Header byte 29, the language driver, and the words the tool writes in
code page 437: import and edit refuse a table whose driver names another
code page (ogr2ogr writes 0x57) and say what to do instead; repair
--mark-cp437 sets the driver of a table that names none (LibreOffice, R,
pyshp write 0) once its words are found to be code page 437, so that
readers that go by the byte read its letters."""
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


# What changes words, and whether it runs on a table that names code page 1252.
CHANGES = [
    (("import", "{table}", "-"), "nothing imported: {table}"),
    (("edit", "{table}", "1", "--eo", "hundino"), "cannot edit {table}"),
    (("edit", "{table}", "1", "--de", "die Hündin", "--level-de", "3"), "cannot edit {table}"),
]


@pytest.mark.parametrize("driver", [0x57, 0x03, 0x02, 0x7A])
@pytest.mark.parametrize("command, refusal", CHANGES, ids=lambda c: " ".join(c) if isinstance(c, tuple) else None)
def test_words_are_not_written_into_a_table_of_another_code_page(tmp_path, driver, command, refusal):
    path = tmp_path / "vortoj.dbf"
    before = table_with_driver(path, driver)
    code, out, err = run_tool(*[part.format(table=path) for part in command], stdin=LINE)
    assert code == 3, out + err
    lines = err.splitlines()
    assert lines[0].startswith("nelvas-table: " + refusal.format(table=path) + ": header byte 29 (the language "
                               f"driver) is 0x{driver:02X}, which names ")
    assert "would leave two encodings in one table" in lines[0]
    assert 'start a table with "nelvas-table new" and import them there' in lines[1]
    assert f'"nelvas-table repair --mark-cp437 {path}" marks it as code page 437' in lines[2]
    assert path.read_bytes() == before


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
    assert lines[1:] == ([note] if noted else [])
