"""A table replaced under the running trainer, the way a learner with the
table on two machines meets it: the trainer drills on the laptop (in a
pseudo-terminal), the desktop's work arrives by git pull in a second
shell. A fast-forward pull replaces the table file; a pull that changed
the pair being drilled conflicts with the session; a pull that removed the
table leaves it gone for good. In each case the session's answers are
kept: carried into the new table and told on the last row, or written
beside the name and named at the end; and afterwards the table and the
journal agree."""

import subprocess

import dbfread

from pty_terminal import PtyTerminal
from tool_helpers import TOOL
from test_git_merge_e2e import NELVAS, TABLE, Machine, readme_setup, record_of, stored

# The ancestor: word, German word, D->E, E->D. ĉevalo is the only word on
# level 1 German to Esperanto, so a drill of that level asks it.
BASE_PAIRS = [
    ("hundo", "der Hund", 0, 0),
    ("kato", "die Katze", 2, 2),
    ("ĉevalo", "das Pferd", 1, 1),
    ("birdo", "der Vogel", 3, 3),
]
JOURNAL = "nelvas-history.tsv"
REVIEWS = "nelvas-reviews.tsv"
NOTICE_CARRIED = "ATENTU: alia programo anstata\u00faigis la datenaron; ^ci tiu sesio estas en ^gi."


def start_machines(tmp_path):
    """The shared repository, the laptop and the desktop, set up as the README says."""
    attributes, ignored, configs = readme_setup()
    shared = tmp_path / "shared.git"
    laptop, desktop = Machine(tmp_path / "laptop", tmp_path), Machine(tmp_path / "desktop", tmp_path)
    subprocess.run(["git", "init", "-q", "--bare", "-b", "main", str(shared)], check=True, env=laptop.env)
    for machine in (laptop, desktop):
        subprocess.run(["git", "clone", "-q", str(shared), str(machine.path)], check=True, env=machine.env,
                       capture_output=True)
        machine.configure(configs)
    laptop.tool("new", TABLE)
    listing = "".join(f"{eo},{de},{a},{b}\n" for eo, de, a, b in BASE_PAIRS)
    laptop.tool("import", TABLE, "-", stdin=listing.encode())
    (laptop.path / ".gitattributes").write_text("\n".join(attributes) + "\n")
    (laptop.path / ".gitignore").write_text("\n".join(ignored) + "\n")
    laptop.git("add", TABLE, ".gitattributes", ".gitignore")
    laptop.git("commit", "-q", "-m", "The table")
    laptop.git("push", "-q", "origin", "HEAD:main")
    desktop.git("pull", "-q")
    return laptop, desktop


def desktop_pushes(desktop, *commands):
    """The desktop's tool commands, committed and pushed."""
    for command in commands:
        stdin = command[-1] if isinstance(command[-1], bytes) else None
        desktop.tool(*(command[:-1] if stdin is not None else command), stdin=stdin)
    desktop.git("add", "-A")
    desktop.git("commit", "-q", "-m", "Worked on the desktop")
    desktop.git("push", "-q", "origin", "HEAD:main")


def in_main_menu(term):
    return term.line(1) == "ESPERANTO-Repetitoro" and term.line(22) == "8) FINU"


def drill_asks_level_one(term):
    """From the greeting to the first question of the normal drill, level 1, D->E."""
    term.wait_for("Presu ian klavon !!!")
    term.send(b" ")
    term.wait_for(in_main_menu)
    term.send(b"1")
    term.wait_for("2) Plurelekta metodo")
    term.send(b"1")
    term.wait_for("Direkto (D)-E a")
    term.send(b"d")
    term.wait_for("^Stupo : (0..9) =")
    term.send(b"1")
    term.wait_for(lambda t: t.line(20) == "?:")
    assert term.line(19) == "D:das Pferd", term.dump()


def answer_right_and_reach_the_main_menu(term):
    """The answer: its verdict is carried, the drill ends as "#" ends it,
    and the main menu, not the drill menu, is drawn."""
    term.send("ĉevalo\r".encode())
    term.wait_for(in_main_menu, timeout=10)


def pairs_of(path):
    return [(r["F1"], r["F2"], r["F12"], r["F21"])
            for r in dbfread.DBF(str(path), encoding="cp437", char_decode_errors="strict")]


def level_counts(pairs):
    """Words on levels 0 to 9 per direction, as the journal counts them."""
    counts = ([0] * 10, [0] * 10)
    for _, _, de, ed in pairs:
        counts[0][int(de)] += 1
        counts[1][int(ed)] += 1
    return counts


def last_journal_line(machine):
    return (machine.path / JOURNAL).read_text(encoding="utf-8").splitlines()[-1].split("\t")


def assert_journal_agrees(machine, table_name, pairs):
    line = last_journal_line(machine)
    assert line[2] == table_name
    de, ed = level_counts(pairs)
    assert [int(n) for n in line[6:16]] == de and [int(n) for n in line[19:29]] == ed, line


def assert_review_agrees(machine, pairs):
    """The review log's last line is the session's answer, and the table holds its level."""
    line = (machine.path / REVIEWS).read_text(encoding="utf-8").splitlines()[-1].split("\t")
    assert line[2:8] == ["ĉevalo", "das Pferd", "D->E", "right", "normal", "1"] and line[8] == "2", line
    assert [p[2] for p in pairs if p[1] == "das Pferd"] == [2]


def screen_counts(term):
    """The statistics table's rows 4 to 13: level, D->E, E->D."""
    rows = [term.line(row).replace("*", " ").split() for row in range(4, 14)]
    return [int(r[1]) for r in rows], [int(r[2]) for r in rows]


def test_fast_forward_pull_in_a_drill_carries_the_answer_into_the_new_table(tmp_path):
    laptop, desktop = start_machines(tmp_path)
    with PtyTerminal([NELVAS, TABLE], cwd=laptop.path) as term:
        drill_asks_level_one(term)
        desktop_pushes(desktop, ("edit", TABLE, record_of(desktop, "birdo"), "--level-ed", "6"),
                       ("import", TABLE, "-", b"bovo,die Kuh\n"))
        code, output = laptop.git("pull")
        assert "Fast-forward" in output
        answer_right_and_reach_the_main_menu(term)
        assert term.line(25) == NOTICE_CARRIED
        expected = [stored("hundo", "der Hund", 0, 0), stored("kato", "die Katze", 2, 2),
                    stored("ĉevalo", "das Pferd", 2, 1),  # the session's answer
                    stored("birdo", "der Vogel", 3, 6),   # the desktop's level
                    stored("bovo", "die Kuh", 1, 1)]      # the desktop's pair
        assert pairs_of(laptop.path / TABLE) == expected
        assert screen_counts(term) == level_counts(expected)
        # The next key takes the notice away; the run goes on in the new table.
        term.send(b"9")
        term.wait_for(lambda t: in_main_menu(t) and t.line(25) == "")
        term.send(b"8")
        assert term.wait_exit() == 0
    assert pairs_of(laptop.path / TABLE) == expected
    assert_journal_agrees(laptop, TABLE, expected)
    assert_review_agrees(laptop, expected)
    code, status = laptop.git("status", "--porcelain")
    assert f" M {TABLE}" in status


def test_pull_that_removed_the_drilled_pair_names_the_conflict_and_keeps_ours(tmp_path):
    laptop, desktop = start_machines(tmp_path)
    with PtyTerminal([NELVAS, TABLE], cwd=laptop.path) as term:
        drill_asks_level_one(term)
        desktop_pushes(desktop, ("delete", TABLE, record_of(desktop, "ĉevalo")))
        laptop.git("pull")
        answer_right_and_reach_the_main_menu(term)
        assert term.line(25) == "ATENTU: datenaro anstata\u00faigita; 1 konflikto, restas la via: ^cevalo"
        term.send(b"8")
        assert term.wait_exit() == 0
    expected = [stored("hundo", "der Hund", 0, 0), stored("kato", "die Katze", 2, 2),
                stored("ĉevalo", "das Pferd", 2, 1), stored("birdo", "der Vogel", 3, 3)]
    assert pairs_of(laptop.path / TABLE) == expected
    assert_journal_agrees(laptop, TABLE, expected)
    assert_review_agrees(laptop, expected)


def test_table_removed_for_good_is_written_beside_and_named_at_the_end(tmp_path):
    laptop, desktop = start_machines(tmp_path)
    (laptop.path / "vortoj-1.dbf").write_bytes(b"a file of the learner's own")
    with PtyTerminal([NELVAS, TABLE], cwd=laptop.path) as term:
        drill_asks_level_one(term)
        desktop.git("rm", "-q", TABLE)
        desktop.git("commit", "-q", "-m", "No table here any more")
        desktop.git("push", "-q", "origin", "HEAD:main")
        laptop.git("pull")
        assert not (laptop.path / TABLE).exists()
        answer_right_and_reach_the_main_menu(term)
        assert term.line(25) == "ATENTU: la nova datenaro ne estas uzebla; la sesio da\u00faras en vortoj-2.dbf."
        term.send(b"8")
        assert term.wait_exit() == 1
        told = term.output.decode("utf-8", "replace")
    assert (laptop.path / "vortoj-1.dbf").read_bytes() == b"a file of the learner's own"
    assert not (laptop.path / TABLE).exists()
    expected = [stored("hundo", "der Hund", 0, 0), stored("kato", "die Katze", 2, 2),
                stored("ĉevalo", "das Pferd", 2, 1), stored("birdo", "der Vogel", 3, 3)]
    assert pairs_of(laptop.path / "vortoj-2.dbf") == expected
    assert_journal_agrees(laptop, "vortoj-2.dbf", expected)
    assert_review_agrees(laptop, expected)
    assert 'written beside it as "vortoj-2.dbf"' in told


def test_answers_after_the_run_goes_on_beside_are_logged_under_the_table_written(tmp_path):
    laptop, desktop = start_machines(tmp_path)
    with PtyTerminal([NELVAS, TABLE], cwd=laptop.path) as term:
        drill_asks_level_one(term)
        desktop.git("rm", "-q", TABLE)
        desktop.git("commit", "-q", "-m", "No table here any more")
        desktop.git("push", "-q", "origin", "HEAD:main")
        laptop.git("pull")
        answer_right_and_reach_the_main_menu(term)
        assert term.line(25).endswith("la sesio da\u00faras en vortoj-1.dbf."), term.dump()
        term.send(b"1")
        term.wait_for("2) Plurelekta metodo")
        term.send(b"1")
        term.wait_for("Direkto (D)-E a")
        term.send(b"e")
        term.wait_for("^Stupo : (0..9) =")
        term.send(b"1")
        term.wait_for(lambda t: t.line(20) == "?:")
        assert term.line(19) == "E:^cevalo", term.dump()
        term.send(b"das Pferd\r")
        term.wait_for("3) Traduku")
    line = (laptop.path / REVIEWS).read_text(encoding="utf-8").splitlines()[-1].split("\t")
    assert line[1:8] == ["vortoj-1.dbf", "ĉevalo", "das Pferd", "E->D", "right", "normal", "1"], line


def test_pull_that_runs_the_merge_driver_beside_a_running_trainer_is_a_conflict(tmp_path):
    laptop, desktop = start_machines(tmp_path)
    laptop.tool("edit", TABLE, record_of(laptop, "hundo"), "--level-de", "4")
    laptop.git("commit", "-q", "-a", "-m", "Worked on the laptop")
    desktop_pushes(desktop, ("edit", TABLE, record_of(desktop, "kato"), "--level-de", "5"))
    with PtyTerminal([NELVAS, TABLE], cwd=laptop.path) as term:
        drill_asks_level_one(term)
        before = (laptop.path / TABLE).read_bytes()
        inode = (laptop.path / TABLE).stat().st_ino
        code, output = laptop.git("pull", check=False)
        assert code != 0 and f"CONFLICT" in output and "Automatic merge failed" in output, output
        assert "cannot merge into vortoj.dbf: it is open in a trainer" in output, output
        assert (laptop.path / TABLE).read_bytes() == before, "ours untouched"
        assert (laptop.path / TABLE).stat().st_ino == inode, "the trainer's file is still the table"
        term.send("ĉevalo\r".encode())  # the session goes on in the table git left alone
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(15).startswith("1) Normala"))
        assert term.line(25) == ""
        term.send(b"4")
        term.wait_for(in_main_menu)
        term.send(b"8")
        assert term.wait_exit() == 0
    expected = [stored("hundo", "der Hund", 4, 0), stored("kato", "die Katze", 2, 2),
                stored("ĉevalo", "das Pferd", 2, 1), stored("birdo", "der Vogel", 3, 3)]
    assert pairs_of(laptop.path / TABLE) == expected
    assert_journal_agrees(laptop, TABLE, expected)
    assert_review_agrees(laptop, expected)
    # Once the trainer has ended, the merge by hand that the README gives
    # joins the session and the desktop's work.
    code, status = laptop.git("status", "--porcelain")
    assert f"UU {TABLE}" in status, status
    for stage, name in ((1, "base.dbf"), (3, "theirs.dbf")):
        (tmp_path / name).write_bytes(subprocess.run(["git", "show", f":{stage}:{TABLE}"], cwd=laptop.path,
                                                     env=laptop.env, capture_output=True, check=True).stdout)
    laptop.tool("merge", "--path", TABLE, str(tmp_path / "base.dbf"), TABLE, str(tmp_path / "theirs.dbf"))
    laptop.git("add", TABLE)
    laptop.git("commit", "-q", "-m", "Merged")
    expected[1] = stored("kato", "die Katze", 5, 2)
    assert pairs_of(laptop.path / TABLE) == expected


def test_table_renamed_over_in_another_code_page_is_carried_into_in_ours(tmp_path):
    """Another program (GDAL, say) saved the table anew in Windows-1252 and
    renamed it over the name: the session comes in, and so do its words,
    each in the run's code page, the one it cannot hold named."""
    from test_trainer_code_pages import table_bytes
    pairs = [("hundo", "der Hund", 0, 0), ("grando", "die Größe", 2, 2), ("^cevalo", "das Pferd", 1, 1)]
    (tmp_path / TABLE).write_bytes(table_bytes(pairs, 0x01, "cp437"))
    theirs = [("hundo", "der Hund", 0, 5), ("grando", "die Größe", 2, 2), ("^cevalo", "das Pferd", 1, 1),
              ("piedo", "der Fuß", 1, 1), ("urbo", "das Œuvre", 1, 1)]
    with PtyTerminal([NELVAS, TABLE], cwd=tmp_path) as term:
        drill_asks_level_one(term)
        (tmp_path / "new.dbf").write_bytes(table_bytes(theirs, 0x57, "cp1252"))
        (tmp_path / "new.dbf").replace(tmp_path / TABLE)
        answer_right_and_reach_the_main_menu(term)
        assert term.line(25) == "ATENTU: datenaro anstata\u00faigita; 1 konflikto, restas la via: urbo"
        term.send(b"8")
        assert term.wait_exit() == 0
    assert (tmp_path / TABLE).read_bytes()[29] == 0x01
    assert pairs_of(tmp_path / TABLE) == [("hundo", "der Hund", 0, 5), ("grando", "die Größe", 2, 2),
                                          ("^cevalo", "das Pferd", 2, 1), ("piedo", "der Fuß", 1, 1)]


def test_pull_in_the_same_shell_while_the_trainer_is_suspended(tmp_path):
    """The learner suspends the trainer with Ctrl-Z in the middle of a
    question, pulls in the same shell and brings it back with fg: the
    answer typed then is carried into the table the pull brought."""
    from test_terminal_habits import TmuxPane, line
    laptop, desktop = start_machines(tmp_path)
    desktop_pushes(desktop, ("edit", TABLE, record_of(desktop, "birdo"), "--level-ed", "6"))
    pane = TmuxPane(laptop.path)
    try:
        pane.wait_for(lambda lines: any(l.startswith("nelvas-test$") for l in lines))
        pane.send(f"{NELVAS} {TABLE}", "Enter")
        pane.wait_for(lambda lines: any("Presu ian klavon !!!" in l for l in lines))
        for key, text in (("x", "8) FINU"), ("1", "2) Plurelekta metodo"), ("1", "Direkto (D)-E a"),
                          ("d", "^Stupo : (0..9) ="), ("1", "?:")):
            pane.send(key)
            pane.wait_for(lambda lines: any(l.rstrip() == text or text in l for l in lines))
        pane.send("^cev")
        pane.wait_for(lambda lines: line(lines, 20) == "?:^cev")
        pane.send("C-z")
        pane.wait_for(lambda lines: any("Stopped" in l for l in lines))
        pane.send("git pull -q && echo pulled", "Enter")
        pane.wait_for(lambda lines: any(l.rstrip() == "pulled" for l in lines))
        pane.send("fg", "Enter")
        pane.wait_for(lambda lines: line(lines, 20) == "?:^cev")
        pane.send("alo", "Enter")
        shown = pane.wait_for(lambda lines: line(lines, 22) == "8) FINU" and line(lines, 25) != "")
        assert line(shown, 25) == NOTICE_CARRIED
        pane.send("8")
        pane.wait_for(lambda lines: [l.rstrip() for l in lines if l.strip()][-1:] == ["nelvas-test$"])
    finally:
        pane.close()
    expected = [stored("hundo", "der Hund", 0, 0), stored("kato", "die Katze", 2, 2),
                stored("ĉevalo", "das Pferd", 2, 1), stored("birdo", "der Vogel", 3, 6)]
    assert pairs_of(laptop.path / TABLE) == expected
    assert_journal_agrees(laptop, TABLE, expected)
    assert_review_agrees(laptop, expected)


def test_table_written_over_in_place_changes_no_other_pair(tmp_path):
    """cp onto the table keeps its file and its name and brings other pairs
    (here the desktop's table after a delete: every record moved up one).
    The answer would land on the record asked, now another pair's: it is
    not written, every menu warns of the failed write, and the run ends
    with exit 1; the file holds what cp wrote, byte for byte."""
    run = tmp_path / "run"
    run.mkdir()
    listing = "".join(f"{eo},{de},{a},{b}\n" for eo, de, a, b in BASE_PAIRS)
    for name in ("vortoj.dbf", "other.dbf"):
        assert subprocess.run([TOOL, "new", name], cwd=run, capture_output=True).returncode == 0
        assert subprocess.run([TOOL, "import", name, "-"], cwd=run, input=listing.encode(),
                              capture_output=True).returncode == 0
    assert subprocess.run([TOOL, "delete", "other.dbf", "1"], cwd=run, capture_output=True).returncode == 0
    brought = (run / "other.dbf").read_bytes()
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=run) as term:
        drill_asks_level_one(term)
        subprocess.run(["cp", "other.dbf", "vortoj.dbf"], cwd=run, check=True)
        term.send("ĉevalo\r".encode())
        term.wait_for(lambda t: "skribo al la datenaro malsukcesis: another program wrote over the file" in t.line(25),
                      timeout=10)
        # The drill ends at the failed write; its menu leads to the main menu.
        term.wait_for(lambda t: t.line(19) == "4) FINU", timeout=10)
        term.send(b"4")
        term.wait_for(in_main_menu, timeout=10)
        term.send(b"8")
        assert term.wait_exit() == 1
    assert (run / "vortoj.dbf").read_bytes() == brought, "birdo keeps its level: nothing was written into the file"
