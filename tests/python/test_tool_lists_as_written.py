"""Word lists as people and other programs write them, each a small file in
tests/tool/lists/, imported by the real program: the pairs each leaves in
the table, what the import says about it, and its exit code."""
import os
import subprocess

import pytest

from tool_helpers import SOURCE, TOOL, file_state, records_of, run_tool

LISTS = os.path.join(SOURCE, "tests", "tool", "lists")
INCOMPLETE, FILE_ERROR = 1, 3

PFERD = (b"^cevalo", b"das Pferd", b"1", b"1")
HUND = (b"hundo", b"der Hund", b"1", b"1")


def pair(esperanto, german, levels=b"11"):
    """A record as records_of gives it."""
    return (esperanto, german, levels[:1], levels[1:])


# Each case: the list, the options, the exit code, the records stored and
# what standard error says, exactly ({} is the list's path).
CASES = [
    # A first line of names says which column is what and holds no pair.
    ("deutsch_esperanto.csv", [], 0, [HUND, PFERD], ""),
    ("vorto_traduko.csv", [], 0, [HUND], ""),
    ("front_back.tsv", [], 0, [HUND], ""),
    ("rueckseite_vorderseite.csv", [], 0, [HUND], ""),
    ("esperanto_deutsch_levels.csv", [], 0, [pair(b"hundo", b"der Hund", b"23")], ""),
    ("german_first_levels.tsv", [], 0, [pair(b"hundo", b"der Hund", b"32")], ""),
    ("flash_card_columns.txt", [], 0, [HUND], ""),
    ("header_empty_columns.csv", [], 0, [HUND], ""),
    ("words_that_are_names.csv", [], 0, [pair(b"germana", b"deutsch"), HUND], ""),
    # A column of a name import does not know is skipped and named; the
    # header line is never a pair, whatever --columns says.
    ("header_unknown_column.csv", [], 0, [HUND, PFERD],
     "{}: the header line names a column that import does not know, not imported: \"Beispiel\" (column 3)\n"),
    ("header_unknown_column.csv", ["--columns", "eo,de,-"], 0, [HUND, PFERD],
     "{}: the header line names a column that import does not know, not imported: \"Beispiel\" (column 3)\n"),
    ("header_unknown_column.csv", ["--columns", "de,eo"], 0,
     [pair(b"der Hund", b"hundo"), pair(b"das Pferd", b"^cevalo")],
     "{}: the header line names the columns eo,de,-, --columns says de,eo; the columns were read as --columns "
     "says\n"
     "{}: the header line names a column that import does not know, not imported: \"Beispiel\" (column 3)\n"),
    # In a tab-separated list a quote inside a word is a character.
    ("tab_words_with_quotes.tsv", [], 0, [pair(b"saluton", b'hallo, "Freund"'), HUND], ""),
    # A flash-card list's sound references and comments are no part of its words.
    ("flash_cards_with_sounds.txt", [], 0, [HUND, pair(b"kato", b"die Katze")],
     "{}: 3 sound references or comments ([sound:...], <!-- ... -->) dropped from the words, which hold only "
     "their text\n"),
    # A list without names that seems written German first stores nothing,
    # and names the options that read it either way.
    ("reversed_columns.tsv", [], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: the columns seem to stand the other way round: 3 words of the first "
     "column, the Esperanto one, have a German article or letter (der, die, das, ä, ö, ü, ß), and 1 word of the "
     "second column, the German one, has Esperanto letters (ĉ, ĝ, ĥ, ĵ, ŝ, ŭ); --columns de,eo reads the German "
     "word first, --columns eo,de stores the list as it stands\n"),
    ("reversed_without_articles.csv", [], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: the columns seem to stand the other way round: 2 words of the second "
     "column, the German one, have Esperanto letters (ĉ, ĝ, ĥ, ĵ, ŝ, ŭ); --columns de,eo reads the German word "
     "first, --columns eo,de stores the list as it stands\n"),
    ("reversed_columns.tsv", ["--columns", "de,eo"], 0, [PFERD, HUND, pair(b"verda", b"gr\x81n")], ""),
    ("reversed_columns.tsv", ["--columns", "eo,de"], 0,
     [pair(b"das Pferd", b"^cevalo"), pair(b"der Hund", b"hundo"), pair(b"gr\x81n", b"verda")], ""),
    # --columns decides; a header that names the columns otherwise is reported.
    ("deutsch_esperanto.csv", ["--columns", "de,eo"], 0, [HUND, PFERD], ""),
    ("deutsch_esperanto.csv", ["--columns", "eo,de"], 0,
     [pair(b"der Hund", b"hundo"), pair(b"das Pferd", b"^cevalo")],
     "{}: the header line names the columns de,eo, --columns says eo,de; the columns were read as --columns "
     "says\n"),
    ("flash_card_columns.txt", ["--columns", "eo,de"], 0, [pair(b"der Hund", b"hundo")],
     "{}: the statement #columns: names the columns de,eo,-, --columns says eo,de; the columns were read as "
     "--columns says\n"),
    # Encodings: UTF-16 by its byte-order mark, Windows' code page 1252, and
    # advice that names only encodings that read the whole list.
    ("utf16_little_endian.tsv", [], 0, [PFERD, HUND], ""),
    ("utf16_big_endian.csv", ["--encoding", "latin1"], 0, [PFERD, pair(b"knabino", b"das M\x84dchen")], ""),
    ("utf16_half_character.csv", [], FILE_ERROR, [],
     "{}:2: not valid UTF-16 (the half character 0xD83D in column 6); not stored\n"
     "nelvas-table: nothing imported: 1 line of {} is not valid UTF-16; save the list again, as UTF-8 or as "
     "UTF-16 (\"Unicode\")\n"),
    ("utf16_without_mark.csv", [], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: the list is UTF-16 (little-endian) without its byte-order mark, as its "
     "zero bytes show; save it again as UTF-8, or as UTF-16 (\"Unicode\") with the mark\n"),
    ("utf32_big_endian.tsv", [], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: the list is UTF-32 (big-endian), four bytes a character, as its zero "
     "bytes show; save it again as UTF-8\n"),
    # Lines that end in a carriage return alone, as old Macs wrote them.
    ("carriage_returns.csv", [], 0, [HUND, PFERD], ""),
    # Letters decomposed, as macOS saves them: no h-system in "aŭ".
    ("decomposed_letters.csv", [], 0,
     [PFERD, pair(b"a\xa3", b"oder"), pair(b"flughaveno", b"der Flughafen"), HUND], ""),
    ("windows_ansi.csv", [], FILE_ERROR, [],
     "{}:1: not valid UTF-8 (byte 0xE4 in column 14); not stored\n"
     "{}:2: not valid UTF-8 (byte 0x84 in column 7); not stored\n"
     "nelvas-table: nothing imported: 2 lines of {} are not valid UTF-8; save the list as UTF-8, or give "
     "--encoding cp1252 or --encoding cp437 for a list saved so\n"),
    ("windows_ansi.csv", ["--encoding", "latin1"], INCOMPLETE, [pair(b"knabino", b"das M\x84dchen")],
     "{}: 1 line holds bytes from 0x80 to 0x9F, which Latin-1 reads as control characters; a list saved on "
     "Windows is read with --encoding cp1252\n"
     "{}:2: the German word \"\\u{0084}Hund\\u{0093}\": the control character U+0084 has no code page 437 form; "
     "not stored\n"),
    ("windows_ansi.csv", ["--encoding", "cp1252"], INCOMPLETE, [pair(b"knabino", b"das M\x84dchen")],
     "{}:2: the German word \"„Hund“\": \"„\" (U+201E) has no code page 437 form; not stored\n"),
    ("dos.csv", [], FILE_ERROR, [],
     "{}:1: not valid UTF-8 (byte 0x84 in column 14); not stored\n"
     "{}:2: not valid UTF-8 (byte 0x81 in column 13); not stored\n"
     "nelvas-table: nothing imported: 2 lines of {} are not valid UTF-8; save the list as UTF-8, or give "
     "--encoding cp437 for a list saved so\n"),
    ("dos.csv", ["--encoding", "cp1252"], FILE_ERROR, [],
     "{}:2: not valid cp1252 (byte 0x81 in column 13); not stored\n"
     "nelvas-table: nothing imported: 1 line of {} is not valid cp1252; give --encoding cp437 for a list saved "
     "so, or save the list as UTF-8\n"),
    ("deutsch_esperanto.csv", ["--encoding", "cp437"], 0, [HUND, pair(b"\xc4\x89evalo", b"das Pferd")],
     "{}: the list is valid UTF-8, whose letters beyond ASCII --encoding cp437 reads as other characters; "
     "without --encoding they are read as UTF-8\n"),
    ("dos.csv", ["--encoding", "cp437"], 0,
     [pair(b"knabino", b"das M\x84dchen"), pair(b"ponto", b"die Br\x81cke")], ""),
    # An export saved again by a spreadsheet, with an empty column at the end.
    ("sep_saved_again.csv", [], 0, [HUND], ""),
    ("export_saved_again.csv", [], 0,
     [pair(b"", b""), pair(b"hundo", b"der Hund", b"23"), pair(b"kato", b"die Katze", b"45")], ""),
    # Words in the x-system or with "?" for lost letters store nothing
    # unless --as-written says so; the refusal names the command that
    # stores the x-system right ({table} is the table's path).
    ("x_system.csv", [], FILE_ERROR, [],
     "{}:4: malformed line: only one field; the Esperanto and the German word need a comma between them; "
     "not stored\n"
     "nelvas-table: nothing imported: {}: 2 Esperanto words are written in the x-system (cx, gx, hx, jx, sx and ux "
     "for ĉ, ĝ, ĥ, ĵ, ŝ, ŭ); \"nelvas-table import {table} {} --x-system\" stores the letters, --as-written the "
     "words as written\n"),
    ("x_system.csv", ["--as-written"], INCOMPLETE,
     [pair(b"cxevalo", b"das Pferd"), pair(b"sxipo", b"das Schiff"), pair(b"hundo", b"taxi")],
     "{}: 2 Esperanto words are written in the x-system (cx, gx, hx, jx, sx and ux for ĉ, ĝ, ĥ, ĵ, ŝ, ŭ), and "
     "stored as written, as --as-written says; \"nelvas-table import {table} {} --x-system\" stores the letters "
     "instead\n"
     "{}:4: malformed line: only one field; the Esperanto and the German word need a comma between them; "
     "not stored\n"),
    ("x_system_one_word.csv", ["--as-written"], 0, [pair(b"cxevalo", b"das Pferd"), HUND],
     "{}: 1 line holds more columns than the pair and its levels; those columns were not imported "
     "(--columns says which column is what)\n"
     "{}: 1 Esperanto word is written in the x-system (cx, gx, hx, jx, sx and ux for ĉ, ĝ, ĥ, ĵ, ŝ, ŭ), and "
     "stored as written, as --as-written says; \"nelvas-table import {table} {} --x-system\" stores the letters "
     "instead\n"),
    ("x_system.csv", ["--x-system"], INCOMPLETE,
     [PFERD, pair(b"^sipo", b"das Schiff"), pair(b"hundo", b"taxi")],
     "{}:4: malformed line: only one field; the Esperanto and the German word need a comma between them; "
     "not stored\n"),
    ("h_system.csv", [], 0,
     [pair(b"chevalo", b"das Pferd"), pair(b"antau", b"vor"), pair(b"flughaveno", b"der Flughafen"), HUND],
     "{}: 3 Esperanto words hold ch, gh, hh, jh, sh or au, as the h-system writes ĉ, ĝ, ĥ, ĵ, ŝ, ŭ, and are "
     "stored as written; if the list is in the h-system, write those letters as they are, or as cx, gx, hx, jx, "
     "sx, ux and give --x-system (no program can tell the h-system from compounds such as flughaveno)\n"),
    ("x_system_compound.csv", ["--level", "2"], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: 1 Esperanto word is written in the x-system (cx, gx, hx, jx, sx and ux "
     "for ĉ, ĝ, ĥ, ĵ, ŝ, ŭ); \"nelvas-table import {table} {} --level 2 --x-system\" stores the letters, "
     "--as-written the words as written\n"),
    ("x_system_compound.csv", ["--x-system"], 0, [PFERD, pair(b"flughaveno", b"der Flughafen")], ""),
    ("letters_and_compounds.csv", [], 0,
     [PFERD, pair(b"^cashundo", b"der Jagdhund"), pair(b"flughaveno", b"der Flughafen")], ""),
    ("lost_letters.csv", [], FILE_ERROR, [],
     "nelvas-table: nothing imported: {}: 2 Esperanto words hold \"?\" where a letter belongs, as a list saved in "
     "a code page without ĉ, ĝ, ĥ, ĵ, ŝ, ŭ (Windows' \"ANSI\") loses them; save the list again as UTF-8 where it "
     "was written, or give --as-written to store the words as they are\n"),
    ("lost_letters.csv", ["--as-written"], 0,
     [pair(b"?evalo", b"das Pferd"), pair(b"anta?", b"vor"), pair(b"Kiel vi fartas?", b"Wie geht es dir?"),
      pair(b"^cu ne?", b"nicht wahr?")],
     "{}: 2 Esperanto words hold \"?\" where a letter belongs, as a list saved in a code page without ĉ, ĝ, ĥ, "
     "ĵ, ŝ, ŭ (Windows' \"ANSI\") loses them, and are stored as written, as --as-written says\n"),
]


@pytest.mark.parametrize("name, options, code, records, reports", CASES,
                         ids=[f"{case[0]}{''.join(case[1])}" for case in CASES])
def test_each_list_is_read_as_it_is_written(tmp_path, name, options, code, records, reports):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    listing = os.path.join(LISTS, name)
    before = file_state(table)
    got_code, out, err = run_tool("import", table, listing, *options)
    assert err == reports.replace("{table}", str(table)).replace("{}", listing)
    assert got_code == code
    assert records_of(table) == records
    if code != FILE_ERROR:
        assert out.startswith(f"{table}: {len(records)} pair")
    else:
        assert out == "" and file_state(table)[0] == before[0]


def test_an_export_saved_again_keeps_its_deleted_record(tmp_path):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    assert run_tool("import", table, os.path.join(LISTS, "export_saved_again.csv"))[0] == 0
    data = table.read_bytes()
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    assert [data[header + k * length:header + k * length + 1] for k in range(3)] == [b" ", b" ", b"*"]


@pytest.mark.parametrize("name, options, records", [
    ("utf16_little_endian.tsv", [], [PFERD, HUND]),
    ("utf16_big_endian.csv", [], [PFERD, pair(b"knabino", b"das M\x84dchen")]),
    ("latin1_first_byte_ff.csv", ["--encoding", "latin1"], [pair(b"\x98psilono", b"das \x98psilon")]),
])
def test_standard_input_is_judged_by_its_first_bytes_too(tmp_path, name, options, records):
    # Standard input cannot be read twice: the byte-order mark is taken from
    # it, and a first byte that starts none (0xFF is ÿ in Latin-1) goes back.
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    with open(os.path.join(LISTS, name), "rb") as listing:
        code, _, err = run_tool("import", table, "-", *options, stdin=listing.read())
    assert (code, err) == (0, "")
    assert records_of(table) == records



def test_standard_input_that_is_the_table_or_closed_stores_nothing(tmp_path):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    assert run_tool("import", table, "-", stdin="hundo,der Hund\n".encode())[0] == 0
    before = file_state(table)
    with open(table, "rb") as itself:
        result = subprocess.run([os.path.abspath(TOOL), "import", str(table), "-"], stdin=itself,
                                capture_output=True, timeout=60)
    assert (result.returncode, result.stdout) == (FILE_ERROR, b"")
    assert result.stderr == b"nelvas-table: nothing imported: standard input is the table itself\n"
    # A closed standard input is no empty list: exit 3, not "0 pairs stored".
    closed = subprocess.run(["sh", "-c", '"$0" import "$1" - <&-', os.path.abspath(TOOL), str(table)],
                            capture_output=True, timeout=60)
    assert (closed.returncode, closed.stdout) == (FILE_ERROR, b"")
    assert closed.stderr == (b"nelvas-table: nothing imported: standard input is closed; give the LIST as a file, "
                             b"or send it in\n")
    assert file_state(table) == before


@pytest.mark.parametrize("name", ["lost_letters.csv"])
def test_a_dry_run_of_a_list_with_lost_letters_shows_what_as_written_would_store(tmp_path, name):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    listing = os.path.join(LISTS, name)
    before = file_state(table)
    _, as_written, _ = run_tool("import", table, listing, "--as-written", "--dry-run")
    code, out, err = run_tool("import", table, listing, "--dry-run")
    assert code == FILE_ERROR and file_state(table) == before
    # The same pairs, the summary saying on what they would be stored.
    assert out == as_written.replace(" would be stored, ", " would be stored with --as-written, ")
    assert out.startswith("Esperanto,Deutsch,D->E,E->D\n") and out.count("\n") > 2, out
    assert f"nelvas-table: nothing imported: {listing}: " in err and "--as-written" in err, err
