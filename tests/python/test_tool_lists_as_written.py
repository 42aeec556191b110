"""Word lists as people and other programs write them, each a small file in
tests/tool/lists/, imported by the real program: the pairs each leaves in
the table, what the import says about it, and its exit code."""
import os

import pytest

from tool_helpers import SOURCE, file_state, records_of, run_tool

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
    # --columns decides; a header that names the columns otherwise is reported.
    ("deutsch_esperanto.csv", ["--columns", "de,eo"], 0, [HUND, PFERD], ""),
    ("deutsch_esperanto.csv", ["--columns", "eo,de"], 0,
     [pair(b"der Hund", b"hundo"), pair(b"das Pferd", b"^cevalo")],
     "{}: the header line names the columns de,eo, --columns says eo,de; the columns were read as --columns "
     "says\n"),
    ("flash_card_columns.txt", ["--columns", "eo,de"], 0, [pair(b"der Hund", b"hundo")],
     "{}: the statement #columns: names the columns de,eo,-, --columns says eo,de; the columns were read as "
     "--columns says\n"),
    # An export saved again by a spreadsheet, with an empty column at the end.
    ("export_saved_again.csv", [], 0,
     [pair(b"", b""), pair(b"hundo", b"der Hund", b"23"), pair(b"kato", b"die Katze", b"45")], ""),
    ("x_system.csv", [], INCOMPLETE,
     [pair(b"cxevalo", b"das Pferd"), pair(b"sxipo", b"das Schiff"), pair(b"hundo", b"taxi")],
     "{}: if the list is in the x-system, --x-system changes 2 Esperanto words: cx, gx, hx, jx, sx and ux become "
     "ĉ, ĝ, ĥ, ĵ, ŝ, ŭ; without it the words are stored as written\n"
     "{}:4: malformed line: only one field; the Esperanto and the German word need a comma between them; "
     "not stored\n"),
    ("x_system_one_word.csv", [], 0, [pair(b"cxevalo", b"das Pferd"), HUND],
     "{}: 1 line holds more columns than the pair and its levels; those columns were not imported "
     "(--columns says which column is what)\n"
     "{}: if the list is in the x-system, --x-system changes 1 Esperanto word: cx, gx, hx, jx, sx and ux become "
     "ĉ, ĝ, ĥ, ĵ, ŝ, ŭ; without it the word is stored as written\n"),
    ("x_system.csv", ["--x-system"], INCOMPLETE,
     [PFERD, pair(b"^sipo", b"das Schiff"), pair(b"hundo", b"taxi")],
     "{}:4: malformed line: only one field; the Esperanto and the German word need a comma between them; "
     "not stored\n"),
    ("h_system.csv", [], 0,
     [pair(b"chevalo", b"das Pferd"), pair(b"antau", b"vor"), pair(b"flughaveno", b"der Flughafen"), HUND],
     "{}: 3 Esperanto words hold ch, gh, hh, jh, sh or au, as the h-system writes ĉ, ĝ, ĥ, ĵ, ŝ, ŭ, and are "
     "stored as written; if the list is in the h-system, write those letters as they are, or as cx, gx, hx, jx, "
     "sx, ux and give --x-system (no program can tell the h-system from compounds such as flughaveno)\n"),
    ("x_system_compound.csv", [], 0, [pair(b"cxevalo", b"das Pferd"), pair(b"flughaveno", b"der Flughafen")],
     "{}: if the list is in the x-system, --x-system changes 1 Esperanto word: cx, gx, hx, jx, sx and ux become "
     "ĉ, ĝ, ĥ, ĵ, ŝ, ŭ; without it the word is stored as written\n"),
    ("x_system_compound.csv", ["--x-system"], 0, [PFERD, pair(b"flughaveno", b"der Flughafen")], ""),
    ("lost_letters.csv", [], 0,
     [pair(b"?evalo", b"das Pferd"), pair(b"anta?", b"vor"), pair(b"Kiel vi fartas?", b"Wie geht es dir?"),
      pair(b"^cu ne?", b"nicht wahr?")],
     "{}: 2 Esperanto words hold \"?\" where a letter belongs, as a list saved in a code page without ĉ, ĝ, ĥ, "
     "ĵ, ŝ, ŭ (Windows' \"ANSI\") loses them, and are stored as written; save the list again as UTF-8 where it "
     "was written\n"),
]


@pytest.mark.parametrize("name, options, code, records, reports", CASES,
                         ids=[f"{case[0]}{''.join(case[1])}" for case in CASES])
def test_each_list_is_read_as_it_is_written(tmp_path, name, options, code, records, reports):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    listing = os.path.join(LISTS, name)
    got_code, out, err = run_tool("import", table, listing, *options)
    assert err == reports.replace("{}", listing)
    assert got_code == code
    assert records_of(table) == records
    if code != FILE_ERROR:
        assert out.startswith(f"{table}: {len(records)} pair")


def test_an_export_saved_again_keeps_its_deleted_record(tmp_path):
    table = tmp_path / "vortoj.dbf"
    assert run_tool("new", table)[0] == 0
    assert run_tool("import", table, os.path.join(LISTS, "export_saved_again.csv"))[0] == 0
    data = table.read_bytes()
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    assert [data[header + k * length:header + k * length + 1] for k in range(3)] == [b" ", b" ", b"*"]
