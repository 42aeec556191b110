"""due per word, as a learner and a script use it: the words due from the
review log, the estimate from the level and the journal for words the log
does not know, the forecast, the options, the level view without a log, and
the journal and log found beside the table when due runs from another
folder."""
import datetime
import os
import subprocess

import pytest

from tool_helpers import TOOL, run_tool
from word_tables import word_table_bytes

JOURNAL_HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t" + "\t".join(f"de_{k}" for k in range(10))
                  + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)))
REVIEW_HEADER = "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after"
COLUMNS = ["record", "direction", "esperanto", "german", "level", "last", "stability", "difficulty", "due", "recall"]
ON = datetime.date(2026, 3, 10)
FIRST_GOOD_DIFFICULTY = "2.11810397"  # w4 - e^(2 w5) + 1 of the default weights


def day(offset):
    return (ON + datetime.timedelta(days=offset)).isoformat()


def journal_line(when, table="vortoj.dbf", de_levels="-", ed_levels="-"):
    stamp = when + "T20:00:00+01:00"
    direction = lambda levels: ["0", "0", levels] + ["0"] * 10
    return "\t".join([stamp, stamp, table] + direction(de_levels) + direction(ed_levels)) + "\n"


def review_line(when, esperanto, german, direction, verdict, before, after, table="vortoj.dbf"):
    return "\t".join([when + "T08:00:00+01:00", table, esperanto, german, direction, verdict, "normal",
                      str(before), str(after)]) + "\n"


def tsv_rows(out):
    lines = out.splitlines()
    assert lines[0].split("\t") == COLUMNS
    return [dict(zip(COLUMNS, line.split("\t"))) for line in lines[1:]]


@pytest.fixture
def folder(tmp_path):
    # D->E levels 0, 1, 3, 5; E->D 0, 2, 0, 9.
    pairs = [("nova", "neu", 0, 0), ("hundo", "Hund", 1, 2), ("^cevalo", "Pferd", 3, 0), ("kato", "Katze", 5, 9)]
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes(pairs))
    return tmp_path


def test_words_without_reviews_are_estimated_from_their_level_and_the_journal(folder):
    # D->E level 3 was drilled 10 days ago, level 5 (16 days) 3 days ago; level 1
    # and E->D level 2 never; E->D level 9 (256 days) 300 days ago. Another
    # table's drill, and a drill after the day asked about, count for nothing.
    (folder / "nelvas-history.tsv").write_text(
        JOURNAL_HEADER + "\n" + journal_line(day(-10), de_levels="3") + journal_line(day(-3), de_levels="5")
        + journal_line(day(-300), ed_levels="9") + journal_line(day(-1), table="alia.dbf", de_levels="1,2")
        + journal_line(day(+2), de_levels="3"))
    (folder / "nelvas-reviews.tsv").write_text(REVIEW_HEADER + "\n")  # a log that knows none of them
    code, out, errors = run_tool("due", "vortoj", "--tsv", "--on", ON.isoformat(), cwd=folder)
    assert code == 0, errors
    rows = {(r["record"], r["direction"]): r for r in tsv_rows(out)}
    assert set(rows) == {("2", "D->E"), ("2", "E->D"), ("3", "D->E"), ("4", "E->D")}, "level 0 is never due"
    assert rows[("3", "D->E")]["stability"] == "4.00000000"
    assert (rows[("3", "D->E")]["last"], rows[("3", "D->E")]["due"]) == (day(-10), day(-6))
    assert rows[("4", "E->D")]["stability"] == "256.00000000" and rows[("4", "E->D")]["due"] == day(-44)
    for never in (("2", "D->E"), ("2", "E->D")):
        assert (rows[never]["last"], rows[never]["due"], rows[never]["recall"]) == ("-", ON.isoformat(), "0.9000")
    assert all(r["difficulty"] == FIRST_GOOD_DIFFICULTY for r in rows.values())
    recalls = [float(r["recall"]) for r in tsv_rows(out)]
    assert recalls == sorted(recalls), "most overdue first"
    # D->E level 5 drilled 3 days ago is not due for 13 days more.
    code, out, _ = run_tool("due", "vortoj", "--on", ON.isoformat(), cwd=folder)
    assert "D->E (German to Esperanto):\n  due: 2 words (1 overdue)\n" in out
    assert "  coming: 0 words in the next 7 days, 1 word in the next 30\n" in out


def test_reviews_decide_where_the_log_has_them(folder):
    (folder / "nelvas-reviews.tsv").write_text(
        REVIEW_HEADER + "\n" + review_line(day(-20), "hundo", "Hund", "D->E", "right", 1, 2)
        + review_line(day(-20), "\u0109evalo", "Pferd", "D->E", "wrong", 3, 2)
        + review_line(day(-20), "hundo", "Hund", "D->E", "right", 2, 3, table="alia.dbf")
        + review_line(day(-1), "forigita", "gelöscht", "D->E", "wrong", 1, 1)
        + "not a review\n")
    code, out, errors = run_tool("due", "vortoj", "--tsv", "--on", ON.isoformat(), cwd=folder)
    assert code == 0
    assert "vortoj: " not in errors and "nelvas-reviews.tsv: line 6 is no review line; skipped" in errors
    rows = {(r["record"], r["direction"]): r for r in tsv_rows(out)}
    # One first "Good" 20 days ago: stability w2 = 2.3065 days; due 3 days later,
    # a day after "Hard" (1.2931 days) would be, and that a day after "Again".
    assert rows[("2", "D->E")]["stability"] == "2.30650000" and rows[("2", "D->E")]["due"] == day(-17)
    assert rows[("2", "D->E")]["last"] == day(-20)
    # A word that had climbed to level 3 before the log starts from its level's estimate.
    assert rows[("3", "D->E")]["last"] == day(-20) and float(rows[("3", "D->E")]["stability"]) < 4
    code, out, _ = run_tool("due", "vortoj", "--words", "--on", ON.isoformat(), cwd=folder)
    assert out.splitlines()[0] == (f"Due on {ON.isoformat()}, from the review log nelvas-reviews.tsv "
                                   "(2 answers on this table):")
    assert f"2  D->E  hundo = Hund  level 1  last {day(-20)}  due {day(-17)}  recall " in out
    assert "2  E->D  hundo = Hund  level 2  last -  due" in out and "(from its level)" in out


def test_without_a_review_log_due_says_so_and_shows_the_levels_due(folder):
    code, out, errors = run_tool("due", "vortoj", "--on", ON.isoformat(), cwd=folder)
    assert code == 0
    assert "no review log nelvas-reviews.tsv yet, here or beside the table: the levels due follow" in errors
    assert out.startswith("D->E (German to Esperanto):\n  level 1: 1 word, never drilled\n")


def test_run_from_another_folder_reads_the_logs_beside_the_table_and_names_them(folder):
    (folder / "nelvas-history.tsv").write_text(JOURNAL_HEADER + "\n" + journal_line(day(-10), de_levels="3"))
    (folder / "nelvas-reviews.tsv").write_text(
        REVIEW_HEADER + "\n" + review_line(day(-20), "hundo", "Hund", "D->E", "right", 1, 2))
    elsewhere = folder / "elsewhere"
    elsewhere.mkdir()
    code, out, errors = run_tool("due", folder / "vortoj.dbf", "--tsv", "--on", ON.isoformat(), cwd=elsewhere)
    assert code == 0, errors
    assert f"from the review log {folder}/nelvas-reviews.tsv (1 answer on this table) and the journal " \
           f"{folder}/nelvas-history.tsv" in errors
    rows = {(r["record"], r["direction"]): r for r in tsv_rows(out)}
    assert rows[("3", "D->E")]["last"] == day(-10), "the journal beside the table was read"
    assert rows[("2", "D->E")]["last"] == day(-20), "the review log beside the table was read"
    # The level view without a log names the journal too; history does as well.
    (folder / "nelvas-reviews.tsv").unlink()
    code, out, _ = run_tool("history", folder / "vortoj.dbf", cwd=elsewhere)
    assert code == 0 and f"Progress on {folder}/vortoj.dbf (journal {folder}/nelvas-history.tsv)" in out
    code, out, _ = run_tool("due", folder / "vortoj.dbf", "--on", ON.isoformat(), cwd=elsewhere)
    assert "  level 3: 1 word, last drilled" in out


def years_of_runs(first, days, damaged_every=0):
    """Three runs a day for `days` days from `first` on, drilling levels in
    turn, and now and then a line that is none (a word, an empty line)."""
    lines = []
    for n in range(days * 3):
        when = (first + datetime.timedelta(days=n // 3)).isoformat()
        lines.append(journal_line(when, table="alia.dbf" if n % 5 == 3 else "vortoj.dbf",
                                  de_levels=str(1 + n % 9), ed_levels="-" if n % 4 else str(1 + n % 7)))
        if damaged_every and n % damaged_every == 7:
            lines.append("kein Journal\n" if n % 2 else "\n")
    return "".join(lines)


def test_the_kept_reading_of_a_long_journal_tells_what_the_whole_reading_tells(folder, tmp_path):
    # Ten years of runs with lines that are none among them: the second due
    # takes what the first kept in the cache folder; every answer, notice
    # and exit code is that of a due that keeps nothing, also once runs were
    # appended, and once a run was changed where it stands.
    journal = folder / "nelvas-history.tsv"
    first = ON - datetime.timedelta(days=3650)
    journal.write_text(JOURNAL_HEADER + "\n" + years_of_runs(first, 3640, damaged_every=1001))
    assert journal.stat().st_size > 1 << 20
    cache = tmp_path / "cache"
    keeping = {"PATH": "/usr/bin:/bin", "XDG_CACHE_HOME": str(cache)}
    keeping_nothing = {"PATH": "/usr/bin:/bin"}

    def both_ways(*arguments):
        kept = [run_tool("due", "vortoj", *arguments, cwd=folder, env=keeping) for _ in range(2)]
        whole = run_tool("due", "vortoj", *arguments, cwd=folder, env=keeping_nothing)
        assert kept[0] == whole and kept[1] == whole
        return whole

    code, out, errors = both_ways("--on", ON.isoformat())
    assert code == 0 and "nelvas-history.tsv line 10 is no journal line; skipped" in errors
    assert len(list((cache / "nelvas").iterdir())) == 1, "the reading was kept"
    with journal.open("a") as more:
        more.write(years_of_runs(ON - datetime.timedelta(days=10), 9) + "\nnoch eins\n")
    _, later, errors = both_ways("--on", ON.isoformat())
    assert later != out and "no journal line; skipped" in errors.splitlines()[-2]
    both_ways("--on", (ON - datetime.timedelta(days=20)).isoformat())
    text = journal.read_text()
    at = text.index("\t-\t", len(text) // 3)
    journal.write_text(text[:at] + "\t9\t" + text[at + 3:])
    both_ways("--on", ON.isoformat())
    (folder / "nelvas-reviews.tsv").write_text(REVIEW_HEADER + "\n")
    both_ways("--tsv", "--on", ON.isoformat())


def test_an_empty_last_line_of_a_kept_journal_is_told_once_a_run_follows_it(folder, tmp_path):
    # A long journal that ends in an empty line (an editor left it) is kept
    # in the cache folder as it stands; once the trainer appends a run, the
    # empty line stands between runs and is told as no journal line, by the
    # reading that starts from what was kept as by one that keeps nothing.
    journal = folder / "nelvas-history.tsv"
    journal.write_text(JOURNAL_HEADER + "\n" + years_of_runs(ON - datetime.timedelta(days=3650), 3640) + "\n")
    assert journal.stat().st_size > 1 << 20
    keeping = {"PATH": "/usr/bin:/bin", "XDG_CACHE_HOME": str(tmp_path / "cache")}
    code, _, errors = run_tool("due", "vortoj", "--on", ON.isoformat(), cwd=folder, env=keeping)
    assert code == 0 and "no journal line" not in errors
    with journal.open("a") as more:
        more.write(journal_line(ON.isoformat(), de_levels="3"))
    kept = run_tool("due", "vortoj", "--on", ON.isoformat(), cwd=folder, env=keeping)
    whole = run_tool("due", "vortoj", "--on", ON.isoformat(), cwd=folder, env={"PATH": "/usr/bin:/bin"})
    assert "no journal line; skipped" in whole[2]
    assert kept == whole


def test_a_list_of_thousands_of_words_goes_out_whole_and_in_order(tmp_path):
    # 7000 pairs reviewed on days a year apart: the list runs to megabytes.
    # Each line of --words is the row of --tsv in the same place; a full disk
    # or a closed standard output ends it with one notice and exit code 3.
    pairs = [(f"vorto{n}", f"Wort{n}", 1 + n % 8, 1 + n % 5) for n in range(7000)]
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes(pairs))
    (tmp_path / "nelvas-reviews.tsv").write_text(REVIEW_HEADER + "\n" + "".join(
        review_line(day(-1 - n % 400), f"vorto{n}", f"Wort{n}", "D->E" if n % 3 else "E->D",
                    "wrong" if n % 7 == 0 else "right", 1 + n % 8, 2) for n in range(7000)))
    code, listed, errors = run_tool("due", "vortoj", "--words", "--on", ON.isoformat(), cwd=tmp_path)
    assert code == 0, errors
    code, columns, errors = run_tool("due", "vortoj", "--tsv", "--on", ON.isoformat(), cwd=tmp_path)
    assert code == 0, errors
    rows = tsv_rows(columns)
    lines = listed.splitlines()[1:]
    assert len(listed) > 512 * 1024 and len(lines) == len(rows) > 6000
    for line, row in zip(lines, rows):
        expected = (f"{row['record']}  {row['direction']}  {row['esperanto']} = {row['german']}  level {row['level']}"
                    f"  last {row['last']}  due {row['due']}  recall ")
        assert line.startswith(expected), (line, expected)
        assert abs(float(line.split("recall ")[1].split()[0]) - float(row["recall"])) <= 0.00505
    assert [float(r["recall"]) for r in rows] == sorted(float(r["recall"]) for r in rows)
    for arguments in (["--words"], ["--tsv"]):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([os.path.abspath(TOOL), "due", "vortoj", *arguments], stdout=full,
                                    stderr=subprocess.PIPE, cwd=tmp_path, timeout=60)
        assert result.returncode == 3
        assert result.stderr.decode().count("cannot write to standard output") == 1, result.stderr


@pytest.mark.parametrize("arguments, said", [
    (["--on", "2026-02-30"], "--on takes a day as YYYY-MM-DD"),
    (["--on", "heute"], "--on takes a day as YYYY-MM-DD"),
    (["--retention", "0"], "--retention takes a number above 0 and at most 1"),
    (["--retention", "1.5"], "--retention takes a number above 0 and at most 1"),
    (["--retention", "0.9x"], "--retention takes a number above 0 and at most 1"),
])
def test_a_wrong_day_or_retention_is_a_usage_error(folder, arguments, said):
    code, out, errors = run_tool("due", "vortoj", *arguments, cwd=folder)
    assert (code, out) == (2, "") and said in errors


def test_a_higher_retention_brings_words_due_sooner(folder):
    (folder / "nelvas-reviews.tsv").write_text(
        REVIEW_HEADER + "\n" + review_line(day(-60), "kato", "Katze", "D->E", "right", 1, 2)
        + review_line(day(-57), "kato", "Katze", "D->E", "right", 2, 3))
    due = {}
    for retention in ("0.8", "0.9", "0.97"):
        code, out, _ = run_tool("due", "vortoj", "--tsv", "--on", ON.isoformat(), "--retention", retention, cwd=folder)
        due[retention] = [r["due"] for r in tsv_rows(out) if (r["record"], r["direction"]) == ("4", "D->E")][0]
    assert due["0.97"] < due["0.9"] < due["0.8"]


@pytest.mark.parametrize("kind", ["a symbolic link", "a FIFO", "a foreign file"])
def test_a_review_log_that_is_none_is_refused_with_its_reason(folder, kind):
    log = folder / "nelvas-reviews.tsv"
    if kind == "a symbolic link":
        log.symlink_to(folder / "vortoj.dbf")
        reason = "symbolic link"
    elif kind == "a FIFO":
        import os
        os.mkfifo(log)
        reason = "no regular file"
    else:
        log.write_text("when\tword\n")
        reason = "no review log"
    code, out, errors = run_tool("due", "vortoj", "--words", cwd=folder)
    assert (code, out) == (3, "") and "cannot read the review log nelvas-reviews.tsv: " in errors and reason in errors
