"""The learner's workbench in nelvas-table: find, edit, delete, pack and
dedupe on real table files (read back with python3-dbfread and compared
byte for byte around the changed records), the session journal that real
runs of the trainer write, and due and history over a journal with chosen
dates."""

import datetime
import os
import re
import resource
import signal
import subprocess
import xml.etree.ElementTree as ElementTree

import dbfread
import pytest

from fault_helpers import reach_main_menu, start_trainer, write_table
from pty_terminal import PtyTerminal, built_program
from tool_helpers import TOOL, run_tool
from word_tables import word_table_bytes

NELVAS = built_program("nelvas")
HEADER_LENGTH = 32 + 4 * 32 + 1
RECORD_LENGTH = 1 + 20 + 20 + 1 + 1
PAIRS = [("hundo", "Hund", 3, 1), ("^cevalo", "Pferd", 1, 2), ("hundo", "Hund", 5, 0),
         ("kato", "Katze", 0, 1), ("müso", "Mäuse", 2, 2), ("hundo", "Hund", 1, 7)]
JOURNAL_HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t"
                  + "\t".join(f"de_{k}" for k in range(10))
                  + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)))
STAMP = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d"


def record(data, k):
    start = HEADER_LENGTH + (k - 1) * RECORD_LENGTH
    return data[start:start + RECORD_LENGTH]


def records(data):
    count = int.from_bytes(data[4:8], "little")
    return [record(data, k) for k in range(1, count + 1)]


def pairs_read_back(path):
    return [(r["F1"], r["F2"], r["F12"], r["F21"]) for r in dbfread.DBF(str(path), encoding="cp437")]


# command, its arguments after FILE, the old records that stay (from 1) in
# their new order, and per new record the level fields' bytes if changed.
CHANGES = [
    ("delete one", ["delete", "2"], [1, 3, 4, 5, 6], {}),
    ("delete several, in any order", ["delete", "6", "1", "4"], [2, 3, 5], {}),
    ("delete all", ["delete", "1", "2", "3", "4", "5", "6"], [], {}),
    ("dedupe keeps the first with the higher levels", ["dedupe"], [1, 2, 4, 5], {1: b"57"}),
]


@pytest.mark.parametrize("name,arguments,kept,levels", CHANGES, ids=[c[0] for c in CHANGES])
def test_removing_records_keeps_the_others_byte_for_byte(tmp_path, name, arguments, kept, levels):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    old = table.read_bytes()
    os.chmod(table, 0o640)
    code, out, errors = run_tool(arguments[0], table, *arguments[1:])
    assert (code, errors) == (0, "")
    new = table.read_bytes()
    assert new[0] == old[0] and new[8:HEADER_LENGTH] == old[8:HEADER_LENGTH], "header and fields as they were"
    assert int.from_bytes(new[4:8], "little") == len(kept)
    today = datetime.date.today()
    assert tuple(new[1:4]) == (today.year - 1900, today.month, today.day)
    for place, k in enumerate(kept, start=1):
        expected = record(old, k)
        if place in levels:
            expected = expected[:-2] + levels[place]
        assert record(new, place) == expected
    assert new[HEADER_LENGTH + len(kept) * RECORD_LENGTH:] == b"\x1a"
    assert len(pairs_read_back(table)) == len(kept)
    assert os.stat(table).st_mode & 0o7777 == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["vortoj.dbf"]
    assert out.count("removed\t") == len(PAIRS) - len(kept)


@pytest.mark.parametrize("name", ["find", "edit", "delete", "pack", "dedupe", "stats", "history", "due"])
def test_each_workbench_command_has_help_and_is_listed(name):
    code, out, _ = run_tool(name, "--help")
    assert code == 0 and out.startswith(f"Usage: nelvas-table {name} FILE")
    code, out, _ = run_tool("--help")
    assert f"\n  {name} FILE" in out


def test_stats_counts_levels_and_the_pairs_to_look_at(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS + [("", "", 0, 0), ("", "", 1, 1)]))
    code, out, errors = run_tool("stats", table)
    assert (code, errors) == (0, "")
    lines = out.splitlines()
    rows = {int(line.split()[0]): line.split() for line in lines if re.match(r"\s+\d ", line)}
    numbers = {k: [int(x) for x in row if x.isdigit()] for k, row in rows.items()}
    assert [numbers[k][1] for k in range(10)] == [2, 3, 1, 1, 0, 1, 0, 0, 0, 0], "D->E per level"
    assert [numbers[k][2] for k in range(10)] == [2, 3, 2, 0, 0, 0, 0, 1, 0, 0], "E->D per level"
    assert rows[1][2] == "\u2588" * 25 and rows[0][2] == "\u2588" * 17, "bars scaled to the largest count"
    assert re.search(r"^total +8 +8$", out, re.M)
    assert "not yet taken up (level 0): D->E 2, E->D 2" in lines
    assert "blank pairs: 2" in lines
    assert "duplicate pairs: 3 (nelvas-table dedupe removes them)" in lines
    assert "flagged deleted: 0" in lines


@pytest.mark.parametrize("pairs, duplicates", [
    ([("hundo", "Hund", 0, 0)] * 5, 4),  # every copy after the first, however many
    ([("hundo", "Hund", 0, 0), ("hund", "oHund", 0, 0), ("hundoH", "und", 0, 0)], 0),  # words that join alike
    ([("hundo", "Hund", 0, 0), ("Hund", "hundo", 0, 0), ("hundo", "hund", 0, 0)], 0),  # swapped, other case
    ([("a", "b", 0, 0), ("c", "d", 0, 0)] * 3 + [("a", "", 0, 0), ("", "b", 0, 0)], 4),
])
def test_stats_counts_a_duplicate_only_where_both_words_are_the_same(tmp_path, pairs, duplicates):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(pairs))
    code, out, errors = run_tool("stats", table)
    assert (code, errors) == (0, "")
    assert f"duplicate pairs: {duplicates}" in out


@pytest.mark.parametrize("arguments, said", [
    (["stats"], "Words per level in"),
    (["find", "hundo"], ""),  # exit 1: no pair holds it
    (["due"], "nothing is due"),
    (["dedupe", "--dry-run"], ""),
    (["pack"], "no record is flagged deleted"),
])
def test_a_table_without_records_is_read_as_empty(tmp_path, arguments, said):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes([]))
    before = table.read_bytes()
    code, out, errors = run_tool(arguments[0], table, *arguments[1:], cwd=tmp_path)
    assert code == (1 if arguments[0] == "find" else 0), errors
    assert said in out
    assert "cannot read" not in errors
    assert table.read_bytes() == before


def test_pack_removes_the_records_flagged_deleted(tmp_path):
    table = tmp_path / "vortoj.dbf"
    data = bytearray(word_table_bytes(PAIRS))
    for k in (2, 5):
        data[HEADER_LENGTH + (k - 1) * RECORD_LENGTH] = ord("*")
    table.write_bytes(bytes(data))
    code, out, _ = run_tool("stats", table)
    assert "flagged deleted: 2" in out
    code, out, errors = run_tool("pack", table)
    assert (code, errors) == (0, "")
    assert records(table.read_bytes()) == [record(bytes(data), k) for k in (1, 3, 4, 6)]
    assert [p[0] for p in pairs_read_back(table)] == ["hundo", "hundo", "kato", "hundo"]
    code, out, _ = run_tool("pack", table)
    assert code == 0 and "no record is flagged deleted" in out


def test_dedupe_dry_run_lists_and_changes_nothing(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    before = table.read_bytes()
    code, out, _ = run_tool("dedupe", table, "--dry-run")
    assert code == 0
    assert out.splitlines() == ["would remove\t3\thundo\tHund\t5\t0", "would remove\t6\thundo\tHund\t1\t7",
                                "would keep\t1\thundo\tHund\t5\t7", "2 would be removed, 4 left"]
    assert table.read_bytes() == before


EDITS = [
    ("Esperanto word in UTF-8", ["--eo", "ĉevaloj"], 2, ("^cevaloj", "Pferd", 1, 2)),
    ("German word and both levels", ["--de", "Gäule", "--level-de", "9", "--level-ed", "0"], 2,
     ("^cevalo", "Gäule", 9, 0)),
    ("a word of the whole field", ["--de", "x" * 20], 4, ("kato", "x" * 20, 0, 1)),
]


@pytest.mark.parametrize("name,arguments,k,after", EDITS, ids=[e[0] for e in EDITS])
def test_edit_changes_one_pair_in_place(tmp_path, name, arguments, k, after):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    old = table.read_bytes()
    code, out, errors = run_tool("edit", table, k, *arguments)
    assert (code, errors) == (0, "")
    assert out.startswith(f"before\t{k}\t") and f"\nafter\t{k}\t" in out
    new = table.read_bytes()
    assert [r for i, r in enumerate(records(new), 1) if i != k] == [r for i, r in enumerate(records(old), 1) if i != k]
    assert pairs_read_back(table)[k - 1] == after


@pytest.mark.parametrize("arguments,reason", [
    (["--de", "x" * 21], "takes 21 characters in the table, but field F2 holds 20"),
    (["--eo", "ŝ" * 11], "takes 22 characters in the table, but field F1 holds 20"),
    (["--eo", "日本"], "cannot be stored"),
    (["--de", "a♪b"], "stands for the control byte 13"),
    (["--level-de", "10"], "a level from 0 to 9"),
    ([], "give at least one"),
    # An empty word, as import refuses it: a pair that shows nothing.
    (["--eo", ""], "--eo: the Esperanto word is empty"),
    (["--de", "   "], "--de: the German word is empty"),
    (["--eo", "hundo", "--de", ""], "--de: the German word is empty"),
])
def test_edit_refuses_what_does_not_fit_and_changes_nothing(tmp_path, arguments, reason):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    before = table.read_bytes()
    code, _, errors = run_tool("edit", table, 2, *arguments)
    assert code == 2 and reason in errors
    assert table.read_bytes() == before


def test_edit_refuses_a_table_whose_word_field_holds_numbers(tmp_path):
    table = tmp_path / "zahlen.dbf"
    # F1 of type N: the bytes of "C" at the type of the first descriptor turned into "N".
    data = bytearray(word_table_bytes(PAIRS))
    data[32 + 11] = ord("N")
    table.write_bytes(bytes(data))
    code, _, errors = run_tool("edit", table, 1, "--eo", "hundo")
    assert code == 3 and 'F1 is of type "N", not "C" (character)' in errors
    assert table.read_bytes() == bytes(data)


FINDS = [
    (["HUND"], [1, 3, 6]),
    (["hund", "--eo"], [1, 3, 6]),
    (["hund", "--de"], [1, 3, 6]),
    (["ĉeval"], [2]),
    (["^ceval"], [2]),
    (["ÄUSE"], [5]),
    (["üs", "--de"], []),
    (["pferd", "--eo"], []),
]


@pytest.mark.parametrize("arguments,found", FINDS, ids=[" ".join(f[0]) for f in FINDS])
def test_find_compares_as_the_look_up(tmp_path, arguments, found):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    code, out, _ = run_tool("find", table, *arguments)
    assert code == (0 if found else 1), "no match is exit 1, as grep has it"
    assert [int(line.split("\t")[0]) for line in out.splitlines()] == found


def test_find_restores_esperanto_letters_only_in_the_esperanto_column(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes([("^cevalo", "a^c Perú", 1, 2)]))
    code, out, _ = run_tool("find", table, "o")
    assert out == "1\tĉevalo\ta^c Perú\t1\t2\n"


def test_delete_killed_at_a_write_leaves_the_old_table(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    before = table.read_bytes()
    for limit in (0, 100, len(before) - RECORD_LENGTH - 1):
        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        result = subprocess.run([os.path.abspath(TOOL), "delete", str(table), "1"], preexec_fn=limited,
                                capture_output=True, timeout=60)
        assert result.returncode == -signal.SIGXFSZ, "killed by the file size limit at a write"
        assert table.read_bytes() == before
        assert pairs_read_back(table)[0] == ("hundo", "Hund", 3, 1)


def test_changes_are_refused_while_a_trainer_has_the_table_and_looks_work(tmp_path):
    table = write_table(tmp_path)
    with start_trainer(tmp_path) as term:
        reach_main_menu(term)
        during = table.read_bytes()
        for arguments in (["edit", table, "1", "--eo", "x"], ["delete", table, "1"], ["pack", table],
                          ["dedupe", table]):
            code, _, errors = run_tool(*arguments)
            assert code == 3, arguments
            assert "in use by another nelvas run or by nelvas-table; try again once that has ended" in errors
        assert table.read_bytes() == during
        for arguments in (["find", table, "hund"], ["stats", table], ["due", table], ["history", table],
                          ["dedupe", table, "--dry-run"]):
            code, _, _ = run_tool(*arguments, cwd=tmp_path)
            assert code == 0, arguments
        term.send(b"8")
        assert term.wait_exit() == 0


def drill_one_word(term):
    """Main menu key 1, normal drill D->E of level 2, its one word answered right."""
    term.send("1")
    term.wait_for("2) Plurelekta metodo")
    term.send("1")
    term.wait_for("Direkto (D)-E a")
    term.send("d")
    term.wait_for("^Stupo : (0..9) =")
    term.send("2")
    term.wait_for(lambda t: t.line(20) == "?:")
    term.send("hundo\r")
    term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(15).startswith("1) Normala"))
    term.send("4")
    term.wait_for(lambda t: t.line(22) == "8) FINU")


def test_real_runs_append_one_journal_line_each(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 4)]))
    with PtyTerminal([NELVAS, "vortoj"], cwd=tmp_path) as term:
        reach_main_menu(term)
        drill_one_word(term)
        term.send("8")
        assert term.wait_exit() == 0
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        reach_main_menu(term)
        term.send("8")
        assert term.wait_exit() == 0
    lines = (tmp_path / "nelvas-history.tsv").read_text().split("\n")
    assert lines[0] == JOURNAL_HEADER and lines[3] == "" and len(lines) == 4
    first, second = (line.split("\t") for line in lines[1:3])
    assert re.fullmatch(STAMP, first[0]) and re.fullmatch(STAMP, first[1]) and first[0] <= first[1]
    # D->E: one right answer on level 2; the words then on levels 1 and 3.
    assert first[2:] == ["vortoj.dbf", "1", "0", "2", "0", "1", "0", "1", "0", "0", "0", "0", "0", "0",
                         "0", "0", "-", "0", "1", "0", "0", "1", "0", "0", "0", "0", "0"]
    assert second[2:6] == ["vortoj.dbf", "0", "0", "-"]
    code, out, _ = run_tool("history", "vortoj.dbf", cwd=tmp_path)
    # Not a terminal: 80 columns, one direction below the other, a row each;
    # below the chart the week's one answer, right, from the review log.
    chart, weeks = out.split("\nAnswers right per week, from the review log nelvas-reviews.tsv:\n")
    assert code == 0 and chart.count(datetime.date.today().isoformat()) == 2
    assert re.search(r"^  \d{4}-\d\d-\d\d  100% of 1 +-$", weeks, re.M), weeks


def test_journal_that_cannot_be_written_is_passed_over_and_told(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("hundo", "Hund", 2, 1)]))
    (tmp_path / "nelvas-history.tsv").mkdir()
    with PtyTerminal([NELVAS, "vortoj"], cwd=tmp_path) as term:
        reach_main_menu(term)
        term.send("8")
        assert term.wait_exit() == 0
        told = term.output.decode("utf-8", "replace")
        assert 'nelvas: the run was not noted in the journal "nelvas-history.tsv": it is a directory' in told


def journal_line(day, table="vortoj.dbf", de_levels="-", ed_levels="-", right=0, wrong=0, counts=None):
    counts = counts or [0] * 10
    stamp = day.isoformat() + "T09:00:00+01:00"
    direction = lambda levels: [str(right), str(wrong), levels] + [str(c) for c in counts]
    return "\t".join([stamp, stamp, table] + direction(de_levels) + direction(ed_levels)) + "\n"


def test_due_weighs_the_last_drill_of_each_level(tmp_path):
    # D->E: level 1 (3 words), 2 (1 word), 3 (1 word); E->D level 4 (5 words).
    pairs = [("a", "A", 1, 4), ("b", "B", 1, 4), ("c", "C", 1, 4), ("d", "D", 2, 4), ("e", "E", 3, 4)]
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes(pairs))
    today = datetime.date.today()
    ago = lambda days: today - datetime.timedelta(days=days)
    (tmp_path / "nelvas-history.tsv").write_text(
        JOURNAL_HEADER + "\n" + journal_line(ago(30), de_levels="1,2,3", ed_levels="4")
        + journal_line(ago(1), de_levels="2") + "a damaged line\n"
        + journal_line(ago(0), table="andere.dbf", de_levels="1,3")
        + journal_line(ago(3), de_levels="1", ed_levels="4"))
    code, out, errors = run_tool("due", "vortoj", cwd=tmp_path)
    assert code == 0
    assert errors == ("nelvas-table: nelvas-history.tsv line 4 is no journal line; skipped\n"
                      "nelvas-table: no review log nelvas-reviews.tsv yet, here or beside the table: "
                      "the levels due follow\n")
    assert out.splitlines() == [
        "D->E (German to Esperanto):",
        f"  level 3: 1 word, last drilled {ago(30).isoformat()} (30 days ago; due every 4 days)",
        f"  level 1: 3 words, last drilled {ago(3).isoformat()} (3 days ago; due every 1 day)",
        "E->D (Esperanto to German):",
        "  nothing is due",
    ]
    (tmp_path / "nelvas-history.tsv").write_text(journal_line(ago(0), de_levels="1,2,3", ed_levels="4"))
    code, out, _ = run_tool("due", "vortoj", cwd=tmp_path)
    assert (code, out) == (0, "nothing is due\n")


def test_history_svg_is_well_formed_with_a_point_per_day_and_line(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("a", "A", 1, 1)]))
    today = datetime.date.today()
    days = [today - datetime.timedelta(days=d) for d in (9, 5, 5, 2, 0)]
    (tmp_path / "nelvas-history.tsv").write_text(
        JOURNAL_HEADER + "\n" + "".join(journal_line(d, right=3, wrong=1, counts=[1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
                                        for d in days))
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", tmp_path / "out.svg", cwd=tmp_path)
    assert (code, errors) == (0, "")
    root = ElementTree.parse(tmp_path / "out.svg").getroot()
    ns = "{http://www.w3.org/2000/svg}"
    assert root.tag == ns + "svg"
    series = [g for g in root.iter(ns + "g") if g.get("class") == "series"]
    assert len(series) == 10
    for g in series:
        assert len(g.findall(ns + "circle")) == 4, "one point per day"
        assert len(g.find(ns + "polyline").get("points").split()) == 4
    texts = [t.text for t in root.iter(ns + "text")]
    assert days[0].isoformat() in texts and "E->D answers right" in texts and "D->E levels 7-9" in texts
    code, out, _ = run_tool("history", "vortoj.dbf", cwd=tmp_path)
    rows = [line for line in out.splitlines() if re.match(r"\d{4}-\d\d-\d\d ", line)]
    assert len(rows) == 8, "4 days, in each direction"
    assert rows[1].split()[-5:] == ["9", "18", "27", "+6", "-2"]
