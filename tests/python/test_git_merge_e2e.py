"""One vocabulary on two machines, joined by Debian's git with the drivers
set up exactly as the README's section "Your table on several machines"
says: a shared repository with a table, a laptop that drills in the
trainer (in a pseudo-terminal), edits a level, adds a pair and packs one
away, a desktop that changes other levels and adds other pairs. git pull
merges them, the merged table holds both sides' changes and is read back
by an independent dBASE reader and served by the trainer; a word edited
differently on both machines leaves git in a conflict with our table
intact; git log -p shows the pairs that changed as lines."""

import os
import pathlib
import re
import shlex
import subprocess
import time

import dbfread

from pty_terminal import PtyTerminal, built_program
from tool_helpers import BUILD, SOURCE, program_form, run_tool

NELVAS = built_program("nelvas")
TABLE = "vortoj.dbf"
FLAG_OFFSET = 0  # a record's first byte is its deletion flag

# The ancestor both machines start from: word, German word, D->E, E->D.
BASE_PAIRS = [
    ("hundo", "der Hund", 0, 0),
    ("kato", "die Katze", 0, 0),
    ("ĉevalo", "das Pferd", 1, 1),   # the only word on level 1 D->E: the laptop's drill asks it
    ("birdo", "der Vogel", 3, 3),    # D->E set to 7 on the laptop, to 4 on the desktop
    ("fiŝo", "der Fisch", 2, 2),     # flagged and packed away on the laptop
    ("muso", "die Maus", 2, 1),      # E->D set to 5 on the desktop
]


def readme_setup():
    """The lines of the README's section: those of .gitattributes and
    .gitignore, and the git config commands."""
    readme = (pathlib.Path(SOURCE) / "README.md").read_text(encoding="utf-8")
    section = readme.split("## Your table on several machines\n", 1)[1].split("\n## ", 1)[0]
    code = [line.strip() for line in section.splitlines() if line.startswith("    ")]
    attributes = [line for line in code if re.match(r"^\S+ (diff|merge)=", line)]
    ignored = [line for line in code if line == "nelvas.log"]
    configs = [shlex.split(line) for line in code if line.startswith("git config ")]
    assert attributes and ignored and len(configs) == 3, section
    return attributes, ignored, configs


class Machine:
    """A clone of the shared repository, as one machine has it."""

    def __init__(self, path, home):
        self.path = path
        self.env = dict(os.environ, HOME=str(home), GIT_CONFIG_NOSYSTEM="1", GIT_TERMINAL_PROMPT="0",
                        PATH=os.path.abspath(BUILD) + os.pathsep + os.environ.get("PATH", ""))

    def git(self, *args, check=True):
        result = subprocess.run(["git", *args], cwd=self.path, env=self.env, capture_output=True, timeout=120)
        output = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
        assert not check or result.returncode == 0, f"git {' '.join(args)}: {output}"
        return result.returncode, output

    def configure(self, configs):
        # The committer, and how pull joins, set for these test repositories only.
        self.git("config", "user.name", "Lernanto")
        self.git("config", "user.email", "lernanto@example.org")
        self.git("config", "pull.rebase", "false")
        for command in configs:
            self.git(*command[1:])

    def tool(self, *args, stdin=None):
        code, out, err = run_tool(*args, stdin=stdin, cwd=self.path)
        assert code == 0, err
        return out


def start_repository(tmp_path):
    """The shared repository holding the table, and two clones of it."""
    attributes, ignored, configs = readme_setup()
    shared = tmp_path / "shared.git"
    first = Machine(tmp_path / "first", tmp_path)
    subprocess.run(["git", "init", "-q", "--bare", "-b", "main", str(shared)], check=True, env=first.env)
    subprocess.run(["git", "clone", "-q", str(shared), str(first.path)], check=True, env=first.env,
                   capture_output=True)
    first.configure(configs)
    first.tool("new", TABLE)
    listing = "".join(f"{eo},{de},{a},{b}\n" for eo, de, a, b in BASE_PAIRS)
    first.tool("import", TABLE, "-", stdin=listing.encode())
    (first.path / ".gitattributes").write_text("\n".join(attributes) + "\n")
    (first.path / ".gitignore").write_text("\n".join(ignored) + "\n")
    first.git("add", TABLE, ".gitattributes", ".gitignore")
    first.git("commit", "-q", "-m", "The table")
    first.git("push", "-q", "origin", "HEAD:main")
    machines = []
    for name in ("laptop", "desktop"):
        machine = Machine(tmp_path / name, tmp_path)
        subprocess.run(["git", "clone", "-q", str(shared), str(machine.path)], check=True, env=machine.env,
                       capture_output=True)
        machine.configure(configs)
        machines.append(machine)
    return machines


def drill_level_one_right(machine, answers):
    """Runs the trainer on the table and answers every word of level 1,
    German to Esperanto, right: each rises to level 2."""
    with PtyTerminal([NELVAS, TABLE], cwd=machine.path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send(b" ")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send(b"1")
        term.wait_for("2) Plurelekta metodo")
        term.send(b"1")
        term.wait_for("Direkto (D)-E a")
        term.send(b"d")
        term.wait_for("^Stupo : (0..9) =")
        term.send(b"1")
        term.wait_for(lambda t: t.line(20) == "?:")
        asked = term.line(19)
        assert asked.startswith("D:"), term.dump()
        term.send((answers[asked[2:]] + "\r").encode())
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(15).startswith("1) Normala"))
        term.send(b"4")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send(b"8")
        assert term.wait_exit() == 0
    return asked[2:]


def open_and_leave(machine):
    """Opens the table in the trainer and leaves it: a run, with its line in the journal."""
    with PtyTerminal([NELVAS, TABLE], cwd=machine.path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send(b" ")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send(b"8")
        assert term.wait_exit() == 0


def flag_deleted(path, esperanto):
    """Flags the record of `esperanto` deleted, as a dBASE program's DELETE
    does: its first byte becomes "*"."""
    data = bytearray(path.read_bytes())
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    count = int.from_bytes(data[4:8], "little")
    stored = program_form(esperanto)
    for k in range(count):
        start = header + k * length
        if data[start + 1:start + 1 + len(stored) + 1] == stored + b" ":
            data[start + FLAG_OFFSET] = ord("*")
            path.write_bytes(bytes(data))
            return
    raise AssertionError(f"no record of {esperanto}")


def record_of(machine, esperanto):
    """The record number that find gives for the Esperanto word."""
    out = machine.tool("find", TABLE, esperanto, "--eo")
    return next(line.split("\t")[0] for line in out.splitlines() if line.split("\t")[1:2] == [esperanto])


def pairs_read_independently(path):
    """The live records as dbfread reads them: (F1, F2, F12, F21), F1 in the table's form."""
    return [(r["F1"], r["F2"], r["F12"], r["F21"])
            for r in dbfread.DBF(str(path), encoding="cp437", char_decode_errors="strict")]


def stored(esperanto, german, level_de, level_ed):
    return (program_form(esperanto).decode("cp437"), german, level_de, level_ed)


def laptop_works(laptop):
    drilled = drill_level_one_right(laptop, {"das Pferd": "ĉevalo"})
    assert drilled == "das Pferd"
    laptop.tool("edit", TABLE, record_of(laptop, "birdo"), "--level-de", "7")
    laptop.tool("import", TABLE, "-", stdin="bovo,die Kuh\n".encode())
    flag_deleted(laptop.path / TABLE, "fiŝo")
    laptop.tool("pack", TABLE)
    laptop.git("add", "-A")
    laptop.git("commit", "-q", "-m", "Drilled on the laptop")
    laptop.git("push", "-q", "origin", "HEAD:main")


def desktop_works(desktop):
    desktop.tool("edit", TABLE, record_of(desktop, "birdo"), "--level-de", "4")
    desktop.tool("edit", TABLE, record_of(desktop, "muso"), "--level-ed", "5")
    desktop.tool("import", TABLE, "-", stdin="ŝafo,das Schaf\nporko,das Schwein,0,2\n".encode())
    open_and_leave(desktop)
    desktop.git("add", "-A")
    desktop.git("commit", "-q", "-m", "Worked on the desktop")


MERGED = [
    stored("hundo", "der Hund", 0, 0),
    stored("kato", "die Katze", 0, 0),
    stored("ĉevalo", "das Pferd", 2, 1),    # the laptop's drill
    stored("birdo", "der Vogel", 4, 3),     # changed on both sides: the lower level
    stored("muso", "die Maus", 2, 5),       # the desktop's level; fiŝo went on the laptop
    stored("ŝafo", "das Schaf", 1, 1),      # the desktop's pairs, ours, first
    stored("porko", "das Schwein", 0, 2),
    stored("bovo", "die Kuh", 1, 1),        # the laptop's pair
]


def test_pull_joins_both_machines_changes(tmp_path):
    laptop, desktop = start_repository(tmp_path)
    laptop_works(laptop)
    desktop_works(desktop)
    code, output = desktop.git("pull", "-q", "origin", "main", check=False)
    assert code == 0, output
    assert desktop.git("status", "--porcelain")[1] == ""
    table = desktop.path / TABLE
    assert pairs_read_independently(table) == MERGED
    assert run_tool("check", table)[0] == 0
    journal = (desktop.path / "nelvas-history.tsv").read_text().splitlines()
    assert journal[0].startswith("start\tend\ttable\t") and len(journal) == 3, \
        "the journal's heading once, and the line of each machine's run"
    assert "nelvas.log" not in desktop.git("ls-files")[1], "the progress file stays on its machine"

    with PtyTerminal([NELVAS, TABLE], cwd=desktop.path) as term:  # the trainer serves the merged table
        term.wait_for("Presu ian klavon !!!")
        term.send(b" ")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send(b"8")
        assert term.wait_exit() == 0

    desktop.git("push", "-q", "origin", "HEAD:main")
    laptop.git("pull", "-q", "origin", "main")
    assert (laptop.path / TABLE).read_bytes() == table.read_bytes()

    _, log = desktop.git("log", "-p", "--", TABLE)
    assert "+ĉevalo = das Pferd  D->E 2  E->D 1" in log
    assert "-ĉevalo = das Pferd  D->E 1  E->D 1" in log
    assert "-fiŝo = der Fisch  D->E 2  E->D 2" in log
    assert "+bovo = die Kuh  D->E 1  E->D 1" in log
    assert "Binary files" not in log


def test_a_word_edited_on_both_machines_leaves_a_conflict_and_our_table(tmp_path):
    laptop, desktop = start_repository(tmp_path)
    laptop.tool("edit", TABLE, "1", "--de", "der Köter", "--level-ed", "3")
    laptop.git("commit", "-q", "-a", "-m", "Edited on the laptop")
    laptop.git("push", "-q", "origin", "HEAD:main")
    desktop.tool("edit", TABLE, "1", "--de", "die Töle")
    desktop.tool("edit", TABLE, "2", "--level-de", "6")
    desktop.git("commit", "-q", "-a", "-m", "Edited on the desktop")
    ours = (desktop.path / TABLE).read_bytes()

    code, output = desktop.git("pull", "origin", "main", check=False)
    assert code != 0
    assert f"CONFLICT (content): Merge conflict in {TABLE}" in output
    assert 'conflict: record 1 "hundo" = "die Töle": the German word was edited on both sides, ' \
           'to "der Köter" in theirs; ours is kept' in output
    assert desktop.git("status", "--porcelain")[1].startswith(f"UU {TABLE}")
    table = desktop.path / TABLE
    assert run_tool("check", table)[0] == 0
    pairs = pairs_read_independently(table)
    assert pairs[0] == stored("hundo", "die Töle", 0, 3), "our word, their level"
    assert pairs[1] == stored("kato", "die Katze", 6, 0)
    assert len(pairs) == len(BASE_PAIRS)
    assert ours != table.read_bytes()  # git's markers never land in a table: it holds the merge, our side kept

    desktop.git("add", TABLE)
    desktop.git("commit", "-q", "-m", "Kept the desktop's word")
    assert pairs_read_independently(table)[0][1] == "die Töle"


def readme_section():
    readme = (pathlib.Path(SOURCE) / "README.md").read_text(encoding="utf-8")
    return readme.split("## Your table on several machines\n", 1)[1].split("\n## ", 1)[0]


def test_each_machine_takes_its_journal_in_as_the_readme_says_and_no_run_is_lost(tmp_path):
    # Both machines drill before either took its journal and review log
    # into git; the laptop pushes them first. The desktop's pull then stops
    # at its own untracked files, and git's advice ("move or remove them")
    # would lose its runs: the README says what to do instead.
    section = " ".join(readme_section().split())
    assert "On each machine, take the session journal and the review log into git once" in section
    assert '"untracked working tree files would be overwritten". Do not remove them as git suggests' in section
    adding = next(line.strip().split() for line in readme_section().splitlines()
                  if line.startswith("    git add nelvas-history.tsv"))
    laptop, desktop = start_repository(tmp_path)
    for machine in (laptop, desktop):
        assert drill_level_one_right(machine, {"das Pferd": "ĉevalo"}) == "das Pferd"
        time.sleep(1.1)  # two runs, two stamps: the same line twice would be one line to union
    laptop.git(*adding[1:])
    laptop.git("commit", "-q", "-a", "-m", "The laptop's first run")
    laptop.git("push", "-q", "origin", "HEAD:main")
    code, output = desktop.git("pull", "-q", "origin", "main", check=False)
    assert code != 0 and "untracked working tree files would be overwritten" in output, output
    desktop.git(*adding[1:])
    desktop.git("commit", "-q", "-a", "-m", "The desktop's first run")
    code, output = desktop.git("pull", "-q", "origin", "main", check=False)
    assert code == 0, output
    journal = (desktop.path / "nelvas-history.tsv").read_text().splitlines()
    assert journal[0].startswith("start\tend\ttable\t") and len(journal) == 3, \
        "the journal's heading once, and the line of each machine's run"
    reviews = (desktop.path / "nelvas-reviews.tsv").read_text().splitlines()
    assert len(reviews) == 3 and reviews[0].startswith("time\ttable\t"), "the heading once, each machine's answer"
