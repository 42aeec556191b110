"""nelvas --due in a pseudo-terminal: after the greeting the words due today,
most overdue first, at most N, one direction of a pair; each verdict through
the level rule into the table and one line of the review log as it is given;
then the main menu. Without anything due, the main menu says so."""
import datetime
import signal

import dbfread

from pty_terminal import PtyTerminal, built_program
from tool_helpers import run_tool
from word_tables import word_table_bytes

NELVAS = built_program("nelvas")
REVIEW_HEADER = "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after"
TODAY = datetime.date.today()

# Esperanto, German, level D->E, level E->D.
PAIRS = [
    ("hundo", "Hund", 2, 2),    # 1: right 30 days ago D->E, 25 days ago E->D: both overdue
    ("kato", "Katze", 2, 0),    # 2: right 6 days ago, due 3 days after: overdue
    ("domo", "Haus", 3, 0),     # 3: no reviews; level 3, no journal: due today
    ("arbo", "Baum", 2, 0),     # 4: right today: not due
    ("nova", "neu", 0, 0),      # 5: level 0: never due
    ("suno", "Sonne", 0, 1),    # 6: no reviews, E->D level 1: due today
    ("lago", "See", 2, 3),      # 7: right 40 days ago D->E, but asked E->D today: not again today
]


def review(days_ago, esperanto, german, direction, before, after, verdict="right"):
    stamp = (TODAY - datetime.timedelta(days=days_ago)).isoformat() + "T09:00:00+01:00"
    return "\t".join([stamp, "vortoj.dbf", esperanto, german, direction, verdict, "normal",
                      str(before), str(after)]) + "\n"


LOG = REVIEW_HEADER + "\n" + "".join([
    review(30, "hundo", "Hund", "D->E", 1, 2), review(25, "hundo", "Hund", "E->D", 1, 2),
    review(6, "kato", "Katze", "D->E", 1, 2), review(0, "arbo", "Baum", "D->E", 1, 2),
    review(40, "lago", "See", "D->E", 1, 2), review(0, "lago", "See", "E->D", 2, 3),
])


def make_folder(path, log=LOG):
    (path / "vortoj.dbf").write_bytes(word_table_bytes(PAIRS))
    if log is not None:
        (path / "nelvas-reviews.tsv").write_text(log)


def expected_questions(folder, most):
    """What due --tsv lists for today, one direction a pair, the pairs asked
    today in their other direction left out: the words the drill must ask."""
    code, out, _ = run_tool("due", "vortoj.dbf", "--tsv", cwd=folder)
    assert code == 0
    asked_today = {(line.split("\t")[2], line.split("\t")[4]) for line in
                   (folder / "nelvas-reviews.tsv").read_text().splitlines()[1:]
                   if line.startswith(TODAY.isoformat())} if (folder / "nelvas-reviews.tsv").exists() else set()
    chosen, pairs = [], set()
    for row in (line.split("\t") for line in out.splitlines()[1:]):
        other = "E->D" if row[1] == "D->E" else "D->E"
        if row[2] in pairs or (row[2], other) in asked_today:
            continue
        pairs.add(row[2])
        chosen.append((int(row[0]), row[1]))
    return chosen[:most]


def question_shown(term):
    return term.line(20) == "?:" and term.line(16).startswith("Nelvas el ^stupo ")


def answer_questions(term, count, wrong=()):
    """Answers `count` questions, right unless their record is in `wrong`;
    returns (record, direction, level, words left) of each as shown."""
    asked = []
    for _ in range(count):
        term.wait_for(question_shown)
        header, question = term.line(16), term.line(19)
        level, left = header[len("Nelvas el ^stupo "):].split("  #=Finu")[0].split(" (")
        direction = "D->E" if question.startswith("D:") else "E->D"
        shown = question[2:]
        record = next(k for k, (eo, de, _, _) in enumerate(PAIRS, 1) if shown == (de if direction == "D->E" else eo))
        asked.append((record, direction, int(level), int(left.rstrip(")"))))
        esperanto, german = PAIRS[record - 1][:2]
        if record in wrong:
            term.send("nenio\r")
            term.wait_for("^Cu respondo estas korekta (J/N) :")
            term.send("n")
        else:
            term.send((esperanto if direction == "D->E" else german) + "\r")
        # The next question counts one word fewer; after the last, the main menu.
        term.wait_for(lambda t: t.line(16) != header or t.line(22) == "8) FINU")
    return asked


def test_the_due_words_are_asked_most_overdue_first_one_direction_a_pair(tmp_path):
    make_folder(tmp_path)
    expected = expected_questions(tmp_path, 30)
    assert expected == [(1, "D->E"), (2, "D->E"), (3, "D->E"), (6, "E->D")]
    with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        asked = answer_questions(term, len(expected), wrong={2})
        assert [(record, direction) for record, direction, _, _ in asked] == expected
        assert [left for *_, left in asked] == [4, 3, 2, 1]
        levels = {(r, d): PAIRS[r - 1][2 if d == "D->E" else 3] for r, d in expected}
        assert [level for _, _, level, _ in asked] == [levels[(r, d)] for r, d in expected]
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        assert "ripetota" not in term.line(25)
        term.send("8")
        assert term.wait_exit() == 0
    records = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), encoding="cp437"))
    assert [(r["F12"], r["F21"]) for r in records] == [(3, 2), (1, 0), (4, 0), (2, 0), (0, 0), (0, 2), (2, 3)]
    lines = (tmp_path / "nelvas-reviews.tsv").read_text().splitlines()
    assert lines[:7] == LOG.splitlines()
    new = [line.split("\t") for line in lines[7:]]
    assert [(f[2], f[4], f[5], f[6], f[7], f[8]) for f in new] == [
        ("hundo", "D->E", "right", "due", "2", "3"),
        ("kato", "D->E", "wrong", "due", "2", "1"), ("domo", "D->E", "right", "due", "3", "4"),
        ("suno", "E->D", "right", "due", "1", "2")]
    assert all(f[0].startswith(TODAY.isoformat()) and f[1] == "vortoj.dbf" for f in new)


def test_at_most_n_words_are_asked(tmp_path):
    make_folder(tmp_path)
    expected = expected_questions(tmp_path, 2)
    with PtyTerminal([NELVAS, "--due=2", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        asked = answer_questions(term, 2)
        assert [(r, d) for r, d, _, _ in asked] == expected and [left for *_, left in asked] == [2, 1]
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0


def test_hash_ends_the_due_drill_and_the_word_keeps_its_level(tmp_path):
    make_folder(tmp_path)
    with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        term.wait_for(question_shown)
        term.send("#\r")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0
    assert (tmp_path / "nelvas-reviews.tsv").read_text() == LOG
    assert (tmp_path / "vortoj.dbf").read_bytes() == word_table_bytes(PAIRS)


JOURNAL_HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t" + "\t".join(f"de_{k}" for k in range(10))
                  + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)))


def journal_line(days_ago, table, de_levels):
    stamp = (TODAY - datetime.timedelta(days=days_ago)).isoformat() + "T20:00:00+01:00"
    return "\t".join([stamp, stamp, table, "5", "1", de_levels] + ["7"] * 10 + ["0", "0", "-"] + ["7"] * 10) + "\n"


def test_a_long_journal_kept_in_the_cache_folder_gives_the_same_words(tmp_path):
    # Ten years of runs, over a megabyte: D->E level 3 last drilled two days
    # ago, so "domo" (level 3, no reviews; 4 days) is not due yet, as the
    # table tool also says. The first run leaves what the journal told in
    # the cache folder; the next take it, the journal grown by a run's line.
    make_folder(tmp_path)
    runs = [journal_line(3650 - n // 3, "alia.dbf" if n % 5 == 0 else "vortoj.dbf", "1,2" if n % 2 else "3")
            for n in range(3 * 3640)]
    (tmp_path / "nelvas-history.tsv").write_text(
        JOURNAL_HEADER + "\n" + "".join(runs) + journal_line(2, "vortoj.dbf", "3") + journal_line(1, "alia.dbf", "3"))
    assert (tmp_path / "nelvas-history.tsv").stat().st_size > 1 << 20
    code, out, _ = run_tool("due", "vortoj.dbf", "--tsv", cwd=tmp_path, env={"PATH": "/usr/bin:/bin"})
    assert code == 0 and [(int(r[0]), r[1]) for r in (line.split("\t") for line in out.splitlines()[1:])] == [
        (7, "D->E"), (1, "D->E"), (1, "E->D"), (2, "D->E"), (6, "E->D")], out
    cache = tmp_path / "cache"
    for _ in range(3):
        with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path,
                         env={"PATH": "/usr/bin:/bin", "TERM": "xterm", "XDG_CACHE_HOME": str(cache)}) as term:
            term.wait_for("Presu ian klavon !!!")
            term.send("x")
            term.wait_for(question_shown)
            assert term.line(16).startswith("Nelvas el ^stupo 2 (3)") and term.line(19) == "D:Hund"
            term.send("#\r")
            term.wait_for(lambda t: t.line(22) == "8) FINU")
            term.send("8")
            assert term.wait_exit() == 0
        assert [p.suffix for p in (cache / "nelvas").iterdir()] == [".journal"]


def test_killed_after_its_third_verdict_the_log_holds_three_lines(tmp_path):
    make_folder(tmp_path, log=None)  # no log yet: every word above level 0 is due by its level
    with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        asked = answer_questions(term, 3)
        term.wait_for(question_shown)  # the fourth question, unanswered
        term.send_signal(signal.SIGKILL)
        assert term.wait_exit() == -signal.SIGKILL
    lines = (tmp_path / "nelvas-reviews.tsv").read_text().splitlines()
    assert lines[0] == REVIEW_HEADER and len(lines) == 4
    assert [(int(PAIRS.index(next(p for p in PAIRS if p[0] == f.split("\t")[2]))) + 1, f.split("\t")[4])
            for f in lines[1:]] == [(r, d) for r, d, _, _ in asked]
    # Without reviews or a journal every estimate is due today alike: in record order.
    assert [(r, d) for r, d, _, _ in asked] == [(1, "D->E"), (2, "D->E"), (3, "D->E")]


def test_nothing_due_is_said_on_the_last_row_of_the_main_menu(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("nova", "neu", 0, 0), ("arbo", "Baum", 2, 0)]))
    (tmp_path / "nelvas-reviews.tsv").write_text(REVIEW_HEADER + "\n" + review(0, "arbo", "Baum", "D->E", 1, 2))
    with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        assert term.line(25).startswith("Hodia") and "neniu vorto estas ripetota." in term.line(25)
        term.send("0")  # the notice stays until the next key, as a warning does
        term.wait_for(lambda t: t.line(15).startswith("0) Pepu    ne"))
        assert "ripetota" not in term.line(25)
        term.send("8")
        assert term.wait_exit() == 0


def test_a_log_that_cannot_be_written_is_passed_over_and_told_at_the_end(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("domo", "Haus", 3, 0)]))
    (tmp_path / "nelvas-reviews.tsv").mkdir()
    with PtyTerminal([NELVAS, "--due", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        answer_questions(term, 1)
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0
        told = term.output.decode("utf-8", "replace")
    assert 'the review log "nelvas-reviews.tsv" could not be read: it is a directory' in told
    assert '1 answer was not noted in the review log "nelvas-reviews.tsv": it is a directory' in told
    assert list(dbfread.DBF(str(tmp_path / "vortoj.dbf")))[0]["F12"] == 4


def test_a_log_an_editor_saved_with_a_byte_order_mark_is_read_and_appended_to_as_it_is(tmp_path):
    make_folder(tmp_path, log="\ufeff" + LOG)
    code, out, errors = run_tool("due", "vortoj.dbf", "--words", cwd=tmp_path)
    assert code == 0 and "header" not in errors, errors
    expected = expected_questions(tmp_path, 2)
    assert expected == [(1, "D->E"), (2, "D->E")]
    with PtyTerminal([NELVAS, "--due=2", "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        asked = answer_questions(term, 2)
        assert [(r, d) for r, d, _, _ in asked] == expected
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0
    text = (tmp_path / "nelvas-reviews.tsv").read_bytes().decode("utf-8")
    assert text.startswith("\ufeff" + LOG), "the mark and the lines before stay as they were"
    new = [line.split("\t") for line in text.splitlines()[7:]]
    assert [(f[2], f[4], f[6]) for f in new] == [("hundo", "D->E", "due"), ("kato", "D->E", "due")]
