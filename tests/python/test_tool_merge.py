"""nelvas-table merge and pairs as programs: what the merged file holds
beyond the pairs (our header, our extra fields, the count and today's
date), tables of two layouts, the record limit, the tables it refuses
without touching ours, and the lines that git's diff shows."""
import datetime
import fcntl
import os
import subprocess

import dbf
import dbfread
import pytest

from tool_helpers import TOOL, file_state, records_of, run_tool
from word_tables import word_table_bytes

PAIRS = [("hundo", "der Hund", 1, 1), ("kato", "die Katze", 2, 3), ("^cevalo", "das Pferd", 0, 0)]
NOTED_FIELDS = "F1 C(40); F2 C(40); F12 N(1,0); F21 N(1,0); NOTO C(10)"
LANGUAGE_DRIVER_AT = 29


def write_noted_table(path, pairs):
    """A word table with a fifth field NOTO, written by python3-dbf."""
    table = dbf.Table(str(path), NOTED_FIELDS, dbf_type="db3", codepage="cp437")
    table.open(mode=dbf.READ_WRITE)
    for pair in pairs:
        table.append(pair)
    table.close()


def merge(tmp_path, base, ours, theirs):
    """Writes the three tables' bytes and merges; exit code, standard error."""
    for name, data in (("base.dbf", base), ("ours.dbf", ours), ("theirs.dbf", theirs)):
        (tmp_path / name).write_bytes(data)
    code, out, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert out == ""
    return code, err


def noted(tmp_path, name, pairs):
    write_noted_table(tmp_path / name, pairs)
    return (tmp_path / name).read_bytes()


def test_merge_and_pairs_explain_themselves_and_are_listed():
    for name, usage in (("merge", "merge [--path TABLE] BASE OURS THEIRS"), ("pairs", "pairs FILE")):
        code, out, _ = run_tool(name, "--help")
        assert code == 0 and out.startswith(f"Usage: nelvas-table {usage}\n")
        assert f"\n  {usage}" in run_tool("--help")[1]
    code, _, err = run_tool("merge", "base.dbf", "ours.dbf")
    assert code == 2 and "give BASE, OURS and THEIRS" in err


def test_merged_table_keeps_our_header_and_fields_and_is_dated_today(tmp_path):
    base = noted(tmp_path, "b.dbf", [p + ("alfa",) for p in PAIRS])
    ours = bytearray(noted(tmp_path, "o.dbf", [PAIRS[0] + ("nia",), PAIRS[1] + ("alfa",), PAIRS[2] + ("alfa",)]))
    ours[LANGUAGE_DRIVER_AT] = 0x1B  # another mark of code page 437: ours, not theirs, decides the byte
    ours[1:4] = bytes([99, 1, 1])
    theirs = noted(tmp_path, "t.dbf", [("hundo", "der Hund", 4, 1, "ilia"), PAIRS[1] + ("alfa",),
                                       PAIRS[2] + ("alfa",), ("muso", "die Maus", 1, 1, "nova")])
    code, err = merge(tmp_path, base, bytes(ours), theirs)
    assert (code, err) == (0, "")
    merged = (tmp_path / "ours.dbf").read_bytes()
    header_length = int.from_bytes(merged[8:10], "little")
    assert merged[32:header_length] == ours[32:header_length], "our field descriptors"
    assert merged[LANGUAGE_DRIVER_AT] == 0x1B
    assert merged[0] == ours[0] and merged[12:LANGUAGE_DRIVER_AT] == ours[12:LANGUAGE_DRIVER_AT]
    today = datetime.date.today()
    assert tuple(merged[1:4]) == (today.year - 1900, today.month, today.day)
    assert int.from_bytes(merged[4:8], "little") == 4
    record_length = int.from_bytes(merged[10:12], "little")
    assert len(merged) == header_length + 4 * record_length + 1 and merged[-1:] == b"\x1a"
    rows = [(r["F1"], r["F12"], r["NOTO"]) for r in dbfread.DBF(str(tmp_path / "ours.dbf"), encoding="cp437")]
    assert rows == [("hundo", 4, "nia"), ("kato", 2, "alfa"), ("^cevalo", 0, "alfa"), ("muso", 1, "nova")], \
        "their level beside our note; their new pair whole"


def test_pairs_of_a_table_with_other_fields_are_written_in_ours(tmp_path):
    base = word_table_bytes(PAIRS, width=20)
    ours = word_table_bytes(PAIRS, width=20)
    theirs = word_table_bytes(PAIRS[:1] + [("kato", "die Katze", 2, 1), PAIRS[2], ("muso", "die Maus", 3, 4),
                                           ("longa", "ein Wort, das nicht passt", 1, 1)], width=30)
    code, err = merge(tmp_path, base, ours, theirs)
    assert code == 1
    assert err.splitlines() == [
        'nelvas-table: conflict: "longa" = "ein Wort, das nicht passt" (record 5 of theirs): its German word '
        'takes 25 characters, and field F2 holds 20; it is left out',
        "nelvas-table: merged with 1 conflict; the merged table holds our side of each"]
    assert records_of(tmp_path / "ours.dbf") == [
        (b"hundo", b"der Hund", b"1", b"1"), (b"kato", b"die Katze", b"2", b"1"), (b"^cevalo", b"das Pferd", b"0", b"0"),
        (b"muso", b"die Maus", b"3", b"4")]
    assert run_tool("check", tmp_path / "ours.dbf")[0] == 0


def test_their_words_in_narrower_fields_are_written_anew_in_ours(tmp_path):
    """Their edited words come in at our width, never as their bytes read
    on into the fields behind them."""
    base = word_table_bytes(PAIRS, width=30)
    ours = word_table_bytes(PAIRS, width=30)
    theirs = word_table_bytes([("hundeto", "der Hund", 1, 1), ("kato", "die Katzen", 2, 3), PAIRS[2]], width=12)
    code, err = merge(tmp_path, base, ours, theirs)
    assert code == 0, err
    assert records_of(tmp_path / "ours.dbf") == [
        (b"hundeto", b"der Hund", b"1", b"1"), (b"kato", b"die Katzen", b"2", b"3"),
        (b"^cevalo", b"das Pferd", b"0", b"0")]
    assert run_tool("check", tmp_path / "ours.dbf")[0] == 0


def test_pairs_beyond_the_record_limit_are_left_out_and_named(tmp_path):
    many = [(f"vorto{n}", f"Wort{n}", 1, 1) for n in range(65532)]
    base = word_table_bytes(many, width=12)
    ours = word_table_bytes(many + [("bovo", "Kuh", 1, 1), ("porko", "Schwein", 1, 1)], width=12)
    theirs = word_table_bytes(many + [("hundo", "Hund", 1, 1), ("kato", "Katze", 1, 1), ("muso", "Maus", 1, 1)],
                              width=12)
    code, err = merge(tmp_path, base, ours, theirs)
    assert code == 1
    assert err.splitlines()[:2] == [
        'nelvas-table: conflict: "kato" = "Katze" (record 65534 of theirs): left out, since a word table '
        "holds at most 65535 pairs",
        'nelvas-table: conflict: "muso" = "Maus" (record 65535 of theirs): left out, since a word table '
        "holds at most 65535 pairs"]
    merged = tmp_path / "ours.dbf"
    assert int.from_bytes(merged.read_bytes()[4:8], "little") == 65535
    assert records_of(merged)[-3:] == [(b"bovo", b"Kuh", b"1", b"1"), (b"porko", b"Schwein", b"1", b"1"),
                                       (b"hundo", b"Hund", b"1", b"1")]
    assert run_tool("check", merged)[0] == 0


def test_an_empty_base_joins_a_table_added_on_both_sides(tmp_path):
    ours = word_table_bytes([("hundo", "der Hund", 3, 3), ("kato", "die Katze", 1, 1)])
    theirs = word_table_bytes([("kato", "die Katze", 2, 0), ("muso", "die Maus", 1, 1)])
    assert merge(tmp_path, b"", ours, theirs) == (0, "")
    assert records_of(tmp_path / "ours.dbf") == [(b"hundo", b"der Hund", b"3", b"3"), (b"kato", b"die Katze", b"1", b"0"),
                                                 (b"muso", b"die Maus", b"1", b"1")]


def test_an_ancestor_with_levels_in_wider_fields_is_read_as_the_trainer_reads_them(tmp_path):
    # 2.5 is level 3 to the trainer, and " 4" level 4: read otherwise, our
    # unchanged levels would count as changed, and the lower level would win.
    table = dbf.Table(str(tmp_path / "base.dbf"), "F1 C(40); F2 C(40); F12 N(3,1); F21 N(2,0)", dbf_type="db3",
                      codepage="cp437")
    table.open(mode=dbf.READ_WRITE)
    for pair in (("hundo", "der Hund", 2.5, 4), ("kato", "die Katze", 1, 1)):
        table.append(pair)
    table.close()
    base = (tmp_path / "base.dbf").read_bytes()
    ours = word_table_bytes([("hundo", "der Hund", 3, 4), ("kato", "die Katze", 2, 1)])
    theirs = word_table_bytes([("hundo", "der Hund", 5, 7), ("kato", "die Katze", 1, 1)])
    assert merge(tmp_path, base, ours, theirs) == (0, "")
    assert records_of(tmp_path / "ours.dbf") == [(b"hundo", b"der Hund", b"5", b"7"), (b"kato", b"die Katze", b"2", b"1")]


def no_word_table():
    """A dBASE table without the word fields."""
    data = bytearray(word_table_bytes(PAIRS))
    data[32:34] = b"XX"
    return bytes(data)


@pytest.mark.parametrize("base, theirs, reason", [
    (None, word_table_bytes(PAIRS), "cannot read base.dbf"),
    (word_table_bytes(PAIRS), no_word_table(), "cannot merge theirs.dbf, it is not a word table"),
    (word_table_bytes(PAIRS), b"", "theirs.dbf, it is not a word table that can be read:\n  the file is 0 bytes"),
    (word_table_bytes(PAIRS), word_table_bytes(PAIRS)[:-40], "cannot merge theirs.dbf: the header counts 3 records, but the file holds 2"),
])
def test_a_table_that_cannot_be_merged_leaves_ours_untouched(tmp_path, base, theirs, reason):
    (tmp_path / "ours.dbf").write_bytes(word_table_bytes(PAIRS[:2]))
    (tmp_path / "theirs.dbf").write_bytes(theirs)
    if base is not None:
        (tmp_path / "base.dbf").write_bytes(base)
    before = file_state(tmp_path / "ours.dbf")
    code, _, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert code == 3 and reason in err, err
    assert file_state(tmp_path / "ours.dbf") == before
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["ours.dbf", "theirs.dbf"] + (["base.dbf"] if base else []))


def test_our_table_in_use_or_no_word_table_is_refused_untouched(tmp_path):
    for name, data in (("base.dbf", word_table_bytes(PAIRS)), ("theirs.dbf", word_table_bytes(PAIRS)),
                       ("ours.dbf", word_table_bytes(PAIRS)), ("other.dbf", no_word_table())):
        (tmp_path / name).write_bytes(data)
    before = file_state(tmp_path / "ours.dbf")
    with open(tmp_path / "ours.dbf", "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)  # as a running trainer holds it
        code, _, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert code == 3 and "cannot merge into ours.dbf: it is in use by another nelvas run or by nelvas-table" in err
    assert file_state(tmp_path / "ours.dbf") == before
    code, _, err = run_tool("merge", "base.dbf", "other.dbf", "theirs.dbf", cwd=tmp_path)
    assert code == 3 and "cannot merge into other.dbf: there is no field F1 (the Esperanto word)" in err


def test_the_work_tree_table_held_by_a_trainer_refuses_the_merge_of_gits_copies(tmp_path):
    """git merges copies of the table; --path names the table in the work
    tree, and while a trainer holds that one the merge is refused, ours
    untouched, so that git reports a conflict. A table there that nobody
    holds, or none at all, merges."""
    theirs = [("hundo", "der Hund", 4, 1)] + PAIRS[1:]
    for name, data in (("base.dbf", word_table_bytes(PAIRS)), ("theirs.dbf", word_table_bytes(theirs)),
                       ("ours.dbf", word_table_bytes(PAIRS)), ("vortoj.dbf", word_table_bytes(PAIRS))):
        (tmp_path / name).write_bytes(data)
    before = file_state(tmp_path / "ours.dbf")
    with open(tmp_path / "vortoj.dbf", "rb") as held:
        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)  # as a running trainer holds it
        code, out, err = run_tool("merge", "--path", "vortoj.dbf", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert (code, out) == (3, "")
    assert err == ("nelvas-table: cannot merge into vortoj.dbf: it is open in a trainer or another nelvas-table; "
                   "try again once that has ended\n")
    assert file_state(tmp_path / "ours.dbf") == before
    for path in ("vortoj.dbf", "missing.dbf"):
        (tmp_path / "ours.dbf").write_bytes(word_table_bytes(PAIRS))
        code, _, err = run_tool("merge", "--path", path, "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
        assert code == 0, err
        assert [r["F12"] for r in dbfread.DBF(str(tmp_path / "ours.dbf"))][0] == 4


def test_pairs_writes_one_line_per_record_without_numbers(tmp_path):
    data = bytearray(word_table_bytes([("^cevalo", "das Pferd", 2, 1), ("hundo", "der Hund", " ", 9),
                                       ("kato", "die Katze", 0, 0)]))
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    data[header + 2 * length] = ord("*")
    (tmp_path / "vortoj.dbf").write_bytes(bytes(data))
    code, out, err = run_tool("pairs", "vortoj", cwd=tmp_path)
    assert (code, err) == (0, "")
    assert out == ("ĉevalo = das Pferd  D->E 2  E->D 1\n"
                   "hundo = der Hund  D->E 0  E->D 9\n"
                   "kato = die Katze  D->E 0  E->D 0  deleted\n")
    assert run_tool("pairs", tmp_path / "none.dbf")[0] == 3


def test_each_conflict_is_named_by_record_and_words_and_ours_is_kept(tmp_path):
    base = word_table_bytes([("hundo", "der Hund", 1, 1), ("kato", "die Katze", 1, 1), ("muso", "die Maus", 1, 1)])
    ours = word_table_bytes([("hundo", "der Köter", 1, 1), ("muso", "die Maus", 5, 1)])  # kato removed
    theirs = word_table_bytes([("hundo", "die Töle", 1, 1), ("kato", "die Katze", 4, 1)])  # muso removed
    code, err = merge(tmp_path, base, ours, theirs)
    assert code == 1
    assert err.splitlines() == [
        'nelvas-table: conflict: record 1 "hundo" = "der Köter": the German word was edited on both sides, '
        'to "die Töle" in theirs; ours is kept',
        'nelvas-table: conflict: "kato" = "die Katze" (record 2 of theirs): deleted in ours and changed in theirs; '
        "it stays deleted",
        'nelvas-table: conflict: record 2 "muso" = "die Maus": changed in ours and deleted in theirs; ours is kept',
        "nelvas-table: merged with 3 conflicts; the merged table holds our side of each"]
    assert records_of(tmp_path / "ours.dbf") == [("hundo".encode(), "der Köter".encode("cp437"), b"1", b"1"),
                                                 (b"muso", b"die Maus", b"5", b"1")]


def test_pairs_never_writes_onto_the_table_it_reads(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    before = file_state(table)
    with open(table, "r+b") as onto_table:  # as the shell's 1<> gives it
        result = subprocess.run([os.path.abspath(TOOL), "pairs", str(table)], stdout=onto_table,
                                stderr=subprocess.PIPE, timeout=60)
    assert result.returncode == 3 and b"the table" in result.stderr
    assert file_state(table) == before


# Long tables are read side by side: the merge of tables of thousands of
# pairs changed apart holds both sides' changes, and a long table that
# cannot be merged says so once, as it would alone, and leaves ours as it was.
LONG = [(f"vorto{n}", f"Wort{n}", 1, 1) for n in range(20000)]


def test_long_tables_changed_apart_merge_with_both_sides_changes(tmp_path):
    ours = [(e, g, 4 if n % 7 == 0 else a, b) for n, (e, g, a, b) in enumerate(LONG) if n != 101]
    theirs = [(e, g, a, 6 if n % 5 == 0 else b) for n, (e, g, a, b) in enumerate(LONG)] + [("nova", "Neu", 2, 2)]
    code, err = merge(tmp_path, word_table_bytes(LONG, width=12), word_table_bytes(ours, width=12),
                      word_table_bytes(theirs, width=12))
    assert (code, err) == (0, "")
    expected = [(e, g, 4 if n % 7 == 0 else 1, 6 if n % 5 == 0 else 1) for n, (e, g, _, _) in enumerate(LONG) if n != 101]
    expected.append(("nova", "Neu", 2, 2))
    assert records_of(tmp_path / "ours.dbf") == [(e.encode(), g.encode(), str(a).encode(), str(b).encode())
                                                 for e, g, a, b in expected]


@pytest.mark.parametrize("short, reason", [
    (["base.dbf"], "cannot merge base.dbf: the header counts 20000 records, but the file holds 19999"),
    (["theirs.dbf"], "cannot merge theirs.dbf: the header counts 20000 records, but the file holds 19999"),
    (["ours.dbf"], "cannot merge into ours.dbf: "),
    (["base.dbf", "theirs.dbf", "ours.dbf"], "cannot merge base.dbf: the header counts 20000 records"),
])
def test_a_long_table_that_cannot_be_merged_says_so_once_and_leaves_ours(tmp_path, short, reason):
    whole = word_table_bytes(LONG, width=12)
    for name in ("base.dbf", "ours.dbf", "theirs.dbf"):
        (tmp_path / name).write_bytes(whole[:-28] if name in short else whole)  # a record and the marker short
    before = file_state(tmp_path / "ours.dbf")
    code, out, err = run_tool("merge", "base.dbf", "ours.dbf", "theirs.dbf", cwd=tmp_path)
    assert (code, out) == (3, ""), err
    assert err.count(reason) == 1 and err.count("nelvas-table: ") == 1, err
    assert file_state(tmp_path / "ours.dbf") == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["base.dbf", "ours.dbf", "theirs.dbf"]


def test_pairs_of_a_long_table_read_in_blocks_are_each_records_line(tmp_path):
    # Many blocks of records, the words of every kind (the six Esperanto
    # letters in the table's form, code page 437 German), levels of one
    # digit, blank or not a number, and deleted records among them: each
    # line is what the record holds.
    stored_eo = ["^cevalo", "^gardeno", "a\u00fato", "^horo", "^jurnalo", "^sipo", "la ^Cevaloj", ""]
    german = ["das Pferd", "der Garten", "die Straße", "Häuser", "der Chor", "", "grün"]
    levels = ["0", "9", " ", "x", "5"]
    pairs = [(stored_eo[n % 8] + str(n // 8 % 10 if n % 3 else ""), german[n % 7], levels[n % 5], levels[n % 4])
             for n in range(20000)]
    data = bytearray(word_table_bytes(pairs, width=30))
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    for n in range(0, len(pairs), 7):
        data[header + n * length] = ord("*")
    table = tmp_path / "longa.dbf"
    table.write_bytes(bytes(data))
    code, out, err = run_tool("pairs", table)
    assert (code, err) == (0, "")
    letters = {"^c": "ĉ", "^g": "ĝ", "^h": "ĥ", "^j": "ĵ", "^s": "ŝ", "^C": "Ĉ", "\u00fa": "ŭ"}
    read_back = list(dbfread.DBF(table, encoding="cp437", load=True, raw=True, ignore_missing_memofile=True))
    assert len(read_back) == len(pairs) - len(range(0, len(pairs), 7)), "dbfread leaves the deleted records out"
    expected = []
    for n, (eo, de, level_de, level_ed) in enumerate(pairs):
        for stored, letter in letters.items():
            eo = eo.replace(stored, letter)
        shown = lambda level: level if level.isdigit() else "0"  # as the trainer reads a blank or wrong level
        line = f"{eo} = {de}  D->E {shown(level_de)}  E->D {shown(level_ed)}"
        expected.append(line + ("  deleted" if n % 7 == 0 else ""))
    assert out.splitlines() == expected
