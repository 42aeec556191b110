"""Where nelvas-table's output goes, and what it reads: never onto the
table or the journal it reads (standard output and --svg alike), output
that fails is exit 3 in every command, the session journal is only ever a
regular file of one name (for the trainer that writes it and the tool that
reads it), and one table of exit codes for every subcommand."""

import datetime
import os
import re
import subprocess

import pytest

from fault_helpers import NELVAS, reach_main_menu, start_trainer, told, write_table
from pty_terminal import PtyTerminal
from tool_helpers import TOOL, file_state, run_tool
from word_tables import word_table_bytes

PAIRS = [("hundo", "Hund", 3, 1), ("kato", "Katze", 1, 2), ("hundo", "Hund", 2, 2)]
JOURNAL = "nelvas-history.tsv"
JOURNAL_HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t"
                  + "\t".join(f"de_{k}" for k in range(10))
                  + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)))


def journal_line(day, table="vortoj.dbf", right=3, wrong=1, counts=(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)):
    stamp = day.isoformat() + "T09:00:00+01:00"
    direction = [str(right), str(wrong), "1,2"] + [str(c) for c in counts]
    return "\t".join([stamp, stamp, table] + direction + direction) + "\n"


@pytest.fixture
def table(tmp_path):
    path = tmp_path / "vortoj.dbf"
    path.write_bytes(word_table_bytes(PAIRS))
    (tmp_path / JOURNAL).write_text(JOURNAL_HEADER + "\n" + journal_line(datetime.date.today()))
    (tmp_path / "list.csv").write_text("muso,Maus\n")
    return path


def run_with_output(arguments, output, cwd):
    """Runs nelvas-table with standard output on the open descriptor `output`."""
    result = subprocess.run([os.path.abspath(TOOL), *map(str, arguments)], stdout=output,
                            stderr=subprocess.PIPE, cwd=cwd, timeout=20, stdin=subprocess.DEVNULL)
    return result.returncode, result.stderr.decode("utf-8")


# Every subcommand on the table vortoj.dbf, as run in its directory.
EVERY_COMMAND = [
    ["export", "vortoj.dbf"], ["check", "vortoj.dbf"], ["repair", "vortoj.dbf"], ["find", "vortoj.dbf", "hund"],
    ["stats", "vortoj.dbf"], ["history", "vortoj.dbf"], ["due", "vortoj.dbf"], ["dedupe", "vortoj.dbf"],
    ["dedupe", "vortoj.dbf", "--dry-run"], ["delete", "vortoj.dbf", "1"], ["pack", "vortoj.dbf"],
    ["edit", "vortoj.dbf", "1", "--eo", "hundino"], ["import", "vortoj.dbf", "list.csv"], ["spell", "vortoj.dbf"],
]
IDS = [" ".join(c[:1] + c[2:]) for c in EVERY_COMMAND]


# How the shell opens standard output onto a file that holds bytes, and
# what the refusal says: 1<> would write over them, whatever the file;
# >> adds at its end, which only the table or journal read refuses.
OPENINGS = {"1<>": ("r+b", "opened without emptying it (as 1<> opens it)"), ">>": ("ab", "")}


@pytest.mark.parametrize("opening", OPENINGS)
@pytest.mark.parametrize("arguments", EVERY_COMMAND, ids=IDS)
def test_no_command_writes_its_output_onto_the_table(table, arguments, opening):
    before = table.read_bytes()
    mode, said = OPENINGS[opening]
    with open(table, mode) as output:
        code, errors = run_with_output(arguments, output, table.parent)
    assert code == 3, errors
    assert (said or "standard output is the table ") in errors, errors
    assert table.read_bytes() == before


@pytest.mark.parametrize("opening", OPENINGS)
@pytest.mark.parametrize("arguments", [["history", "vortoj.dbf"], ["due", "vortoj.dbf"]])
def test_history_and_due_write_nothing_onto_the_journal(table, arguments, opening):
    journal = table.parent / JOURNAL
    before = journal.read_bytes()
    mode, said = OPENINGS[opening]
    with open(journal, mode) as output:
        code, errors = run_with_output(arguments, output, table.parent)
    assert code == 3 and (said or "standard output is the journal ") in errors, errors
    assert journal.read_bytes() == before


@pytest.mark.parametrize("arguments, emptied, what", [
    (["export", "vortoj.dbf"], "vortoj.dbf", "the table"), (["find", "vortoj.dbf", "hund"], "vortoj.dbf", "the table"),
    (["stats", "vortoj.dbf"], "vortoj.dbf", "the table"), (["pairs", "vortoj.dbf"], "vortoj.dbf", "the table"),
    (["history", "vortoj.dbf"], JOURNAL, "the journal"),
])
def test_output_onto_its_own_file_emptied_by_the_shell_says_what_happened(table, arguments, emptied, what):
    # `export vortoj.dbf > vortoj.dbf`: the shell empties the file before
    # the tool starts; "nothing was done" would hide that it is gone.
    with open(table.parent / emptied, "wb") as output:
        code, errors = run_with_output(arguments, output, table.parent)
    assert code == 3, errors
    assert f"standard output is {what} {emptied} itself, and the shell emptied it" in errors, errors
    assert "nothing in nelvas-table can bring its bytes back" in errors, errors
    assert f"Restore it from git (git checkout -- {emptied}) or from a copy" in errors, errors
    assert "nothing was done" not in errors, errors
    assert (table.parent / emptied).read_bytes() == b""


# Every output of both programs, the help and the version among them, onto
# a file the shell opened without emptying it: the table, the journal, the
# progress file, any file. Nothing is written over its bytes.
GUARDED_RUNS = [[TOOL, *c] for c in EVERY_COMMAND + [["new", "neue"], ["--help"], ["export", "--help"],
                                                      ["--version"], ["nosubcommand"]]] + \
               [[NELVAS, "--help"], [NELVAS, "--version"], [NELVAS, "vortoj.dbf"], [NELVAS, "--nooption"]]


@pytest.mark.parametrize("target", ["vortoj.dbf", JOURNAL, "nelvas.log", "notes.txt"])
@pytest.mark.parametrize("command", GUARDED_RUNS, ids=[" ".join([os.path.basename(c[0])] + c[1:2]) for c in GUARDED_RUNS])
def test_no_output_of_either_program_overwrites_a_file_in_place(table, command, target):
    (table.parent / "nelvas.log").write_bytes(b"vortoj\t1\t2\n")
    (table.parent / "notes.txt").write_bytes(b"mia noto\n")
    path = table.parent / target
    before = {p.name: p.read_bytes() for p in table.parent.iterdir()}
    with open(path, "r+b") as output:  # as the shell's 1<> opens it
        result = subprocess.run([os.path.abspath(command[0]), *command[1:]], stdout=output, stderr=subprocess.PIPE,
                                cwd=table.parent, timeout=20, stdin=subprocess.DEVNULL)
    errors = result.stderr.decode("utf-8")
    assert result.returncode == (3 if command[0] == TOOL else 1), errors
    assert f"standard output is the file {os.path.realpath(path)}, opened without emptying it" in errors, errors
    assert f"overwrite the {len(before[target])} bytes it holds, be it the table" in errors, errors
    assert "nothing was done" in errors, errors
    assert {p.name: p.read_bytes() for p in table.parent.iterdir()} == before


# The messages as well: standard error opened onto a file without emptying
# it (2<>), where a refusal ("vortoj.dbf already exists", "no record 9")
# would be written over the table's header. The reason goes to standard
# output, and no file changes.
MESSAGE_RUNS = GUARDED_RUNS + [[TOOL, "new", "vortoj.dbf"], [TOOL, "edit", "vortoj.dbf", "9", "--eo", "x"],
                               [TOOL, "merge", "vortoj.dbf", "vortoj.dbf", "nenio.dbf"]]


@pytest.mark.parametrize("target", ["vortoj.dbf", JOURNAL, "nelvas.log"])
@pytest.mark.parametrize("command", MESSAGE_RUNS, ids=[" ".join([os.path.basename(c[0])] + c[1:3]) for c in MESSAGE_RUNS])
def test_no_message_of_either_program_overwrites_a_file_in_place(table, command, target):
    (table.parent / "nelvas.log").write_bytes(b"vortoj\t1\t2\n")
    path = table.parent / target
    before = {p.name: p.read_bytes() for p in table.parent.iterdir()}
    with open(path, "r+b") as errors:  # as the shell's 2<> opens it
        result = subprocess.run([os.path.abspath(command[0]), *command[1:]], stdout=subprocess.PIPE, stderr=errors,
                                cwd=table.parent, timeout=20, stdin=subprocess.DEVNULL)
    said = result.stdout.decode("utf-8")
    assert result.returncode == (3 if command[0] == TOOL else 1), said
    assert f"standard error is the file {os.path.realpath(path)}, opened without emptying it (as 2<> opens it)" in said
    assert f"overwrite the {len(before[target])} bytes it holds" in said and "nothing was done" in said, said
    assert {p.name: p.read_bytes() for p in table.parent.iterdir()} == before


@pytest.mark.parametrize("program", [TOOL, NELVAS])
def test_with_both_outputs_onto_the_table_nothing_is_written_anywhere(table, program):
    before = table.read_bytes()
    with open(table, "r+b") as output, open(table, "r+b") as errors:
        result = subprocess.run([os.path.abspath(program), "--help"], stdout=output, stderr=errors,
                                cwd=table.parent, timeout=20, stdin=subprocess.DEVNULL)
    assert result.returncode == (3 if program == TOOL else 1)
    assert table.read_bytes() == before


@pytest.mark.parametrize("arguments, shown", [(["--help"], "Usage: nelvas"), (["--version"], "nelvas ")])
def test_the_trainer_s_help_and_version_reach_their_file_or_fail(tmp_path, arguments, shown):
    # A file of its own, emptied or added to, takes them; a full disk is exit 1.
    (tmp_path / "out.txt").write_text("before\n")
    for mode in ("wb", "ab"):
        with open(tmp_path / "out.txt", mode) as output:
            result = subprocess.run([NELVAS, *arguments], stdout=output, stderr=subprocess.PIPE, timeout=20)
        assert (result.returncode, result.stderr) == (0, b"")
    assert (tmp_path / "out.txt").read_text().startswith(shown) and (tmp_path / "out.txt").read_text().count(shown) == 2
    with open("/dev/full", "wb") as output:
        result = subprocess.run([NELVAS, *arguments], stdout=output, stderr=subprocess.PIPE, timeout=20)
    assert result.returncode == 1
    assert result.stderr.decode() == "nelvas: cannot write to standard output: No space left on device\n"


@pytest.mark.parametrize("target", ["vortoj.dbf", "./vortoj.dbf", "link.svg", "alias.dbf", JOURNAL])
def test_the_picture_never_replaces_the_table_or_the_journal(table, target):
    os.symlink("vortoj.dbf", table.parent / "link.svg")
    os.link(table, table.parent / "alias.dbf")
    states = {name: file_state(table.parent / name) for name in ("vortoj.dbf", JOURNAL)}
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", target, cwd=table.parent)
    assert code == 3 and "nothing was written" in errors, errors
    assert {name: file_state(table.parent / name) for name in states} == states
    assert not [p.name for p in table.parent.iterdir() if ".new-" in p.name]


@pytest.mark.parametrize("target", ["vortoj.dbf", "alias.dbf"])
def test_say_writes_no_sound_over_the_table(table, target):
    os.link(table, table.parent / "alias.dbf")
    before = file_state(table)
    code, _, errors = run_tool("say", "vortoj.dbf", "1", "--wav", target, cwd=table.parent)
    assert code == 3 and "it is the table" in errors, errors
    assert file_state(table) == before


def test_the_picture_replaces_its_target_whole_and_keeps_a_link(table):
    folder = table.parent
    (folder / "old.svg").write_text("an older picture")
    os.symlink("old.svg", folder / "shown.svg")
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", "shown.svg", cwd=folder)
    assert (code, errors) == (0, "")
    assert os.path.islink(folder / "shown.svg"), "the link stays and leads to the new picture"
    assert (folder / "old.svg").read_text().startswith("<?xml")
    assert not [p.name for p in folder.iterdir() if ".new-" in p.name]


def test_the_picture_is_not_written_into_a_fifo(table):
    os.mkfifo(table.parent / "pipe.svg")
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", "pipe.svg", cwd=table.parent)
    assert code == 3 and "no regular file" in errors
    assert not [p.name for p in table.parent.iterdir() if ".new-" in p.name]


# spell prints nothing for the table's words, which aspell knows all.
PRINTING = [c for c in EVERY_COMMAND if c[0] != "spell"]


@pytest.mark.parametrize("how", ["full disk", "closed"])
@pytest.mark.parametrize("arguments", PRINTING + [["new", "neue.dbf"], ["--help"], ["export", "--help"]],
                         ids=[" ".join(c[:1] + c[2:]) for c in PRINTING] + ["new", "--help", "export --help"])
def test_output_that_fails_is_exit_3_in_every_command(table, arguments, how):
    if how == "full disk":
        with open("/dev/full", "wb") as output:
            code, errors = run_with_output(arguments, output, table.parent)
    else:
        result = subprocess.run([os.path.abspath(TOOL), *arguments], capture_output=True, cwd=table.parent,
                                timeout=20, preexec_fn=lambda: os.close(1), stdin=subprocess.DEVNULL)
        code, errors = result.returncode, result.stderr.decode("utf-8")
    assert code == 3, errors
    assert errors.count("cannot write to standard output") == 1, errors
    # A closed standard output is never taken over by a table opened later:
    # the table stays sound, and what the command printed is not in it.
    assert run_tool("check", table)[0] == 0
    assert not re.search(rb"removed|stored|kept|D->E|Usage", table.read_bytes())


@pytest.mark.parametrize("damage, options, told", [
    ("count", [], "nothing was repaired"),        # counts 2 of the 3 records
    ("driver", ["--mark-cp437"], "nothing was marked"),  # names no code page
])
def test_repair_changes_nothing_when_the_old_header_cannot_be_shown(tmp_path, damage, options, told):
    path = tmp_path / "vortoj.dbf"
    data = bytearray(word_table_bytes(PAIRS))
    if damage == "count":
        data[4:8] = (2).to_bytes(4, "little")
    else:
        data[29] = 0
    path.write_bytes(bytes(data))
    with open("/dev/full", "wb") as output:
        code, errors = run_with_output(["repair", path, *options], output, tmp_path)
    assert code == 3
    assert told in errors, errors
    assert path.read_bytes() == bytes(data)


# What each change prints, which follows on standard error when standard
# output fails: a script that saw exit 3 and no output must not take the
# change for undone and repeat it (store the pairs twice).
@pytest.mark.parametrize("arguments, what, shown", [
    (["delete", "vortoj.dbf", "1"], "what it removed", "removed\t1\thundo\tHund\t3\t1\n"),
    (["dedupe", "vortoj.dbf"], "what it removed", "removed\t3\thundo\tHund\t2\t2\nkept\t1\thundo\tHund\t3\t2\n"),
    (["edit", "vortoj.dbf", "2", "--de", "Kater"], "the pair before and after it",
     "before\t2\tkato\tKatze\t1\t2\nafter\t2\tkato\tKater\t1\t2\n"),
    (["import", "vortoj.dbf", "list.csv"], "what it stored", "vortoj.dbf: 1 pair stored, 0 lines not stored\n"),
])
@pytest.mark.parametrize("how", ["full disk", "closed"])
def test_what_a_change_did_is_not_lost_with_its_output(table, arguments, what, shown, how):
    before = table.read_bytes()
    if how == "full disk":
        with open("/dev/full", "wb") as output:
            code, errors = run_with_output(arguments, output, table.parent)
    else:
        result = subprocess.run([os.path.abspath(TOOL), *arguments], capture_output=True, cwd=table.parent,
                                timeout=20, preexec_fn=lambda: os.close(1), stdin=subprocess.DEVNULL)
        code, errors = result.returncode, result.stderr.decode("utf-8")
    assert code == 3
    assert f"cannot write to standard output: the change is made; {what} follows here\n" in errors, errors
    assert errors.count("cannot write to standard output") == 1, errors
    assert shown in errors, errors
    assert table.read_bytes() != before


# What may stand at the journal's name instead of a journal, made in `folder`
# beside the table vortoj.dbf, and the reason the readers give.
NO_JOURNALS = {
    "FIFO": (lambda folder: os.mkfifo(folder / JOURNAL), "no regular file"),
    "symbolic link to /dev/zero": (lambda folder: os.symlink("/dev/zero", folder / JOURNAL), "symbolic link"),
    "directory": (lambda folder: os.mkdir(folder / JOURNAL), "it is a directory"),
    "hard link to the table": (lambda folder: os.link(folder / "vortoj.dbf", folder / JOURNAL), "another name"),
    "file beyond 64 MiB": (lambda folder: os.truncate(open(folder / JOURNAL, "w").name, (64 << 20) + 1),
                           "larger than 64 MiB"),
}


@pytest.mark.parametrize("kind", sorted(NO_JOURNALS))
@pytest.mark.parametrize("command", ["history", "due"])
def test_history_and_due_refuse_what_is_no_journal_with_the_reason(tmp_path, command, kind):
    write_table(tmp_path)
    make, reason = NO_JOURNALS[kind]
    make(tmp_path)
    before = file_state(tmp_path / "vortoj.dbf")
    code, out, errors = run_tool(command, "vortoj.dbf", cwd=tmp_path)
    assert code == 3 and out == ""
    assert errors.startswith(f"nelvas-table: cannot read the journal {JOURNAL}: ") and reason in errors, errors
    assert file_state(tmp_path / "vortoj.dbf") == before


@pytest.mark.parametrize("kind", ["symbolic link to another file", "hard link to the table", "FIFO kept full"])
def test_the_trainer_appends_to_no_journal_but_a_file_of_its_own_and_says_so(tmp_path, kind):
    table = write_table(tmp_path)
    victim = tmp_path / "victim.txt"
    victim.write_text("not a journal\n")
    writer = None
    if kind == "symbolic link to another file":
        os.symlink("victim.txt", tmp_path / JOURNAL)
    elif kind == "hard link to the table":
        os.link(table, tmp_path / JOURNAL)
    else:
        os.mkfifo(tmp_path / JOURNAL)
        # A reader that never reads: the pipe's writer would block once it is full.
        writer = os.open(tmp_path / JOURNAL, os.O_RDWR | os.O_NONBLOCK)
        try:
            while True:
                os.write(writer, b"x" * 4096)
        except BlockingIOError:
            pass
    before = table.read_bytes()
    try:
        with start_trainer(tmp_path) as term:
            reach_main_menu(term)
            term.send(b"8")
            assert term.wait_exit() == 0
            said = told(term)
    finally:
        if writer is not None:
            os.close(writer)
    assert f'nelvas: the run was not noted in the journal "{JOURNAL}": ' in said
    assert victim.read_text() == "not a journal\n"
    assert table.read_bytes()[:1] == before[:1] and table.read_bytes()[-1:] == b"\x1a"
    assert len(table.read_bytes()) == len(before), "no line after the table's end-of-file marker"


# One situation, the same exit code in every subcommand that meets it.
SITUATIONS = [
    ("a text file that is no table", "text.dbf", [["check"], ["export"], ["stats"], ["find", "x"], ["due"]], 3),
    ("a table that is not there", "nope", [["check"], ["export"], ["stats"], ["history"], ["due"]], 3),
    ("a journal named that is not there", "vortoj",
     [["history", "--journal", "nope.tsv"], ["due", "--journal", "nope.tsv"]], 3),
    ("no journal written yet", "vortoj", [["history"], ["due"]], 0),
    ("a look that finds nothing", "vortoj", [["find", "elefanto"]], 1),
]


@pytest.mark.parametrize("what, table_name, commands, code", SITUATIONS, ids=[s[0] for s in SITUATIONS])
def test_one_exit_code_per_situation(tmp_path, what, table_name, commands, code):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes(PAIRS))
    (tmp_path / "text.dbf").write_bytes(b"hello\n")
    for command in commands:
        got, _, errors = run_tool(command[0], table_name, *command[1:], cwd=tmp_path)
        assert got == code, (command, errors)


def test_the_exit_codes_are_in_the_help_and_the_manual():
    _, out, _ = run_tool("--help")
    for line in ("  0  done", "  1  done, but not all", "  2  wrong command line", "  3  a file could not be used",
                 "  4  the change was made, but may not have reached the disk"):
        assert line in out
    manual = open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "man", "nelvas-table.1")).read()
    section = manual[manual.index(".SH EXIT STATUS"):manual.index(".SH EXAMPLES")]
    assert [int(n) for n in re.findall(r"^\.B (\d)$", section, re.M)] == [0, 1, 2, 3, 4]


def history_rows(columns, tmp_path):
    with PtyTerminal([os.path.abspath(TOOL), "history", "vortoj.dbf"], columns=columns, rows=40,
                     cwd=tmp_path) as term:
        assert term.wait_exit() == 0
        return term.output.decode("utf-8").replace("\r\n", "\n").splitlines()


@pytest.mark.parametrize("columns, side_by_side", [(80, False), (99, False), (100, True), (120, True), (200, True)])
def test_history_fits_the_terminal(tmp_path, columns, side_by_side):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes(PAIRS))
    today = datetime.date.today()
    (tmp_path / JOURNAL).write_text(JOURNAL_HEADER + "\n" + "".join(
        journal_line(today - datetime.timedelta(days=d), right=1234, wrong=56) for d in range(5)))
    rows = history_rows(columns, tmp_path)
    assert max(len(row) for row in rows) <= columns, "\n".join(rows)
    dated = [row for row in rows if re.match(r"\d{4}-\d\d-\d\d ", row)]
    assert len(dated) == (5 if side_by_side else 10)
    assert ("D->E (German to Esperanto)" in rows) == (not side_by_side)


def test_history_without_a_terminal_is_80_columns_wide(table):
    code, out, _ = run_tool("history", "vortoj.dbf", cwd=table.parent)
    assert code == 0 and max(len(row) for row in out.splitlines()) <= 80
