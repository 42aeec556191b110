"""What a new user reads first: every --help of both programs fits a
terminal of 80 columns, a mistyped subcommand or option names the one
meant, and the README names every package that `make test` installs."""
import os
import re
import subprocess

import pytest

from pty_terminal import built_program
from tool_helpers import SOURCE, TOOL, run_tool

NELVAS = built_program("nelvas")


def subcommands():
    _, out, _ = run_tool("--help")
    return re.findall(r"^  ([a-z]+) ", out, re.M)


def help_of(command):
    result = subprocess.run(command, capture_output=True, timeout=20, stdin=subprocess.DEVNULL)
    assert (result.returncode, result.stderr) == (0, b""), command
    return result.stdout.decode("utf-8")


@pytest.mark.parametrize("command", [[NELVAS, "--help"], [TOOL, "--help"]] + [[TOOL, name, "--help"] for name in
                                                                            subcommands()],
                         ids=lambda c: " ".join([os.path.basename(c[0])] + c[1:-1]))
def test_every_help_fits_80_columns(command):
    text = help_of([os.path.abspath(command[0]), *command[1:]])
    assert text.endswith("\n") and text.strip()
    for line in text.splitlines():
        assert len(line) <= 80, f"{len(line)} columns: {line}"
        assert line == line.rstrip(), f"blanks at the end: {line!r}"


def test_the_tool_lists_every_subcommand_it_knows():
    source = open(os.path.join(SOURCE, "tool", "main.cpp")).read()
    known = re.findall(r'\{"([a-z]+)", Run[A-Z]', source)
    assert known and sorted(subcommands()) == sorted(known)


@pytest.mark.parametrize("typed, meant", [
    ("improt", "import"), ("exprot", "export"), ("chek", "check"), ("edti", "edit"), ("dedup", "dedupe"),
    ("histroy", "history"), ("stat", "stats"), ("hist", "history"), ("imp", "import"), ("sya", "say"),
    ("pair", "pairs"), ("repiar", "repair"), ("deleet", "delete"),
    # Nothing near enough, or two names as near: no guess.
    ("xyz", None), ("d", None), ("s", None), ("vortoj.dbf", None), ("importexport", None),
])
def test_an_unknown_subcommand_names_the_nearest(typed, meant, tmp_path):
    code, out, err = run_tool(typed, "vortoj.dbf", cwd=tmp_path)
    assert (code, out) == (2, "")
    first = err.splitlines()[0]
    if meant:
        assert first == f'nelvas-table: unknown subcommand "{typed}"; did you mean "{meant}"?', err
    else:
        assert first == f'nelvas-table: unknown subcommand "{typed}"', err
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("arguments, told", [
    (["export", "vortoj.dbf", "--tvs"], "unknown option --tvs; did you mean --tsv?"),
    (["import", "vortoj.dbf", "l.csv", "--sepator", ";"], "unknown option --sepator; did you mean --separator?"),
    (["import", "vortoj.dbf", "l.csv", "--keep-duplicate"],
     "unknown option --keep-duplicate; did you mean --keep-duplicates?"),
    (["export", "vortoj.dbf", "--zzz"], "unknown option --zzz\n"),
])
def test_an_unknown_option_names_the_nearest(arguments, told, tmp_path):
    code, _, err = run_tool(*arguments, cwd=tmp_path)
    assert code == 2 and told in err, err


def test_the_readme_names_every_package_make_test_installs():
    script = open(os.path.join(SOURCE, "tests", "install_test_deps.sh")).read()
    listed = re.search(r'\[ "\$1" = programs \] \|\| packages="\$packages (.*?)"', script, re.S).group(1).split()
    readme = open(os.path.join(SOURCE, "README.md")).read()
    paragraph = readme[readme.index("`make test` installs"):]
    paragraph = paragraph[:paragraph.index("\n\n")]
    assert listed
    for package in listed:
        assert re.search(r"(?<![\w-])" + re.escape(package) + r"(?![\w-])", paragraph), package
