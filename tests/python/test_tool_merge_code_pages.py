"""nelvas-table merge across code pages: their table and the ancestor are
read in their own code page (code page 850, Windows-1252 as ogr2ogr
re-saves a table, UTF-8 in a table whose byte 29 is 0), their words are
written in ours', a word that our code page cannot hold is a conflict,
named and left out, never written as other letters, and a table whose
code page cannot be told is refused with ours untouched."""
import shutil
import subprocess

import dbfread
import pytest

from test_trainer_code_pages import table_bytes
from tool_helpers import file_state, run_tool

CP437 = 0x01
CP850 = 0x02
WINDOWS_1252 = 0x57
UNKNOWN = 0x64  # a language driver that names a code page the programs do not read

# The ancestor and ours in code page 437: "^c" for ĉ, ö and ß in 437's bytes.
BASE = [("hundo", "der Hund", 1, 1), ("grando", "die Größe", 2, 1), ("^cevalo", "das Pferd", 1, 1)]
OURS = [("hundo", "der Hund", 4, 1), ("grando", "die Größe", 2, 1), ("^cevalo", "das Pferd", 1, 1),
        ("kato", "die Katze", 1, 1)]
# Each page's form of ĉevalo: UTF-8 holds the letter; a table re-saved
# from code page 437 keeps the "^c" it read.
ESPERANTO_IN = {"utf-8": "ĉevalo", "cp850": "^cevalo", "cp1252": "^cevalo", "cp437": "^cevalo"}
# A German word each of their pages holds and code page 437 does not.
NOT_IN_437 = {"utf-8": "die Łódź", "cp850": "der Øresund", "cp1252": "das Œuvre"}


def their_pairs(encoding):
    """Theirs: grando's level changed, der Fuß added, and a pair that our page cannot hold."""
    return [("hundo", "der Hund", 1, 1), ("grando", "die Größe", 3, 1), (ESPERANTO_IN[encoding], "das Pferd", 1, 1),
            ("piedo", "der Fuß", 1, 1), ("urbo", NOT_IN_437[encoding], 1, 1)]


def ancestor_pairs(encoding):
    return [(ESPERANTO_IN[encoding] if p[0] == "^cevalo" else p[0],) + p[1:] for p in BASE]


def merged_pairs(path):
    return [(r["F1"], r["F2"], r["F12"], r["F21"])
            for r in dbfread.DBF(str(path), encoding="cp437", char_decode_errors="strict")]


def run_merge(tmp_path, base, ours, theirs):
    for name, data in (("base.dbf", base), ("ours.dbf", ours), ("theirs.dbf", theirs)):
        (tmp_path / name).write_bytes(data)
    return run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)


# (their code page and its header byte 29, the ancestor's likewise).
PAGES = {
    "theirs in code page 850": (("cp850", CP850), ("cp437", CP437)),
    "theirs in Windows-1252": (("cp1252", WINDOWS_1252), ("cp437", CP437)),
    "theirs in UTF-8, byte 29 0": (("utf-8", 0x00), ("cp437", CP437)),
    "ancestor and theirs in Windows-1252": (("cp1252", WINDOWS_1252), ("cp1252", WINDOWS_1252)),
    "ancestor and theirs in UTF-8": (("utf-8", 0x00), ("utf-8", 0x00)),
}


@pytest.mark.parametrize("case", PAGES, ids=list(PAGES))
def test_their_words_come_in_our_code_page_and_what_it_cannot_hold_is_a_conflict(tmp_path, case):
    (their_encoding, their_driver), (base_encoding, base_driver) = PAGES[case]
    code, out, err = run_merge(tmp_path, table_bytes(ancestor_pairs(base_encoding), base_driver, base_encoding),
                               table_bytes(OURS, CP437, "cp437"),
                               table_bytes(their_pairs(their_encoding), their_driver, their_encoding))
    assert (code, out) == (1, ""), err
    assert merged_pairs(tmp_path / "ours.dbf") == [
        ("hundo", "der Hund", 4, 1),      # our level
        ("grando", "die Größe", 3, 1),    # their level; the same words in both pages
        ("^cevalo", "das Pferd", 1, 1),   # ĉevalo is ĉevalo in every page
        ("kato", "die Katze", 1, 1),      # our pair
        ("piedo", "der Fuß", 1, 1)]       # their pair, in code page 437
    conflict = (f'conflict: "urbo" = "{NOT_IN_437[their_encoding]}" (record 5 of theirs): its German word holds '
                'a letter that our code page (code page 437) cannot hold; it is left out')
    assert err.splitlines()[0] == f"nelvas-table: {conflict}", err


def test_their_edit_to_a_letter_our_page_cannot_hold_keeps_our_word(tmp_path):
    theirs = [("hundo", "der Hund", 1, 1), ("grando", "die Größe Ø", 2, 1), ("^cevalo", "das Pferd", 1, 1)]
    code, _, err = run_merge(tmp_path, table_bytes(BASE, CP437, "cp437"), table_bytes(BASE, CP437, "cp437"),
                             table_bytes(theirs, CP850, "cp850"))
    assert code == 1
    assert 'the German word of theirs, "die Größe Ø", holds a letter that our code page (code page 437)' in err
    assert merged_pairs(tmp_path / "ours.dbf")[1] == ("grando", "die Größe", 2, 1)


def test_a_table_that_ogr2ogr_saved_again_in_windows_1252_changes_nothing_of_ours(tmp_path):
    """git's other side only re-saved the table with GDAL: its words, now
    in Windows-1252 (byte 29 0x57), are the ancestor's words."""
    if shutil.which("ogr2ogr") is None:
        pytest.fail("ogr2ogr (Debian package gdal-bin) is needed: tests/install_test_deps.sh installs it")
    (tmp_path / "base.dbf").write_bytes(table_bytes(BASE, CP437, "cp437", width=40))
    (tmp_path / "ours.dbf").write_bytes(table_bytes(OURS, CP437, "cp437", width=40))
    saved = tmp_path / "saved"
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", str(saved), str(tmp_path / "base.dbf")], check=True,
                   capture_output=True)
    (tmp_path / "theirs.dbf").write_bytes((saved / "base.dbf").read_bytes())
    assert (tmp_path / "theirs.dbf").read_bytes()[29] == WINDOWS_1252
    code, out, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert (code, out, err) == (0, "", "")
    assert merged_pairs(tmp_path / "ours.dbf") == [p for p in OURS]


@pytest.mark.parametrize("unknown", ["base.dbf", "theirs.dbf"])
def test_a_table_whose_code_page_cannot_be_told_is_refused_and_ours_left_alone(tmp_path, unknown):
    tables = {name: table_bytes(BASE, CP437, "cp437") for name in ("base.dbf", "ours.dbf", "theirs.dbf")}
    tables[unknown] = table_bytes(BASE, UNKNOWN, "cp437")
    for name, data in tables.items():
        (tmp_path / name).write_bytes(data)
    before = file_state(tmp_path / "ours.dbf")
    code, out, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert (code, out) == (3, "")
    assert err == (f"nelvas-table: cannot merge {unknown}: the code page of its words cannot be told, so they "
                   f"cannot be read (nelvas-table check {unknown} tells more)\n")
    assert file_state(tmp_path / "ours.dbf") == before
