"""The bash completion of nelvas-table: sourced into bash and asked as
bash asks it, with the words of a command line being typed."""
import os
import shlex
import subprocess

import pytest

SOURCE = os.environ.get("NELVAS_SOURCE", ".")
COMPLETION = os.path.join(os.path.abspath(SOURCE), "packaging", "nelvas-table.bash-completion")


def complete(line, cwd):
    """What the completion offers for `line`, whose last word is being typed
    (an empty last word when the line ends in a blank)."""
    words = shlex.split(line) + ([""] if line.endswith(" ") else [])
    script = (f"source {shlex.quote(COMPLETION)}\n"
              f"COMP_WORDS=({' '.join(shlex.quote(w) for w in words)})\n"
              f"COMP_CWORD={len(words) - 1}\n"
              "_nelvas_table\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    result = subprocess.run(["bash", "--norc", "-c", script], capture_output=True, text=True,
                            cwd=cwd, timeout=10)
    assert result.returncode == 0 and result.stderr == "", result.stderr
    return sorted(line for line in result.stdout.splitlines() if line)


@pytest.fixture
def folder(tmp_path):
    for name in ("vortoj.dbf", "ALT.DBF", "miaj.csv", "notoj.txt", "progreso.svg"):
        (tmp_path / name).write_text("")
    (tmp_path / "lernado").mkdir()
    return tmp_path


@pytest.mark.parametrize("line, offered", [
    ("nelvas-table ", ["--help", "check", "dedupe", "delete", "due", "edit", "export", "find", "history",
                       "import", "merge", "new", "pack", "pairs", "repair", "say", "spell", "stats"]),
    ("nelvas-table s", ["say", "spell", "stats"]),
    ("nelvas-table p", ["pack", "pairs"]),
    ("nelvas-table merge ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table merge ALT.DBF vortoj.dbf ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table merge ALT.DBF vortoj.dbf ALT.DBF ", []),
    ("nelvas-table merge -", ["--help", "--path"]),
    ("nelvas-table merge --path vortoj.dbf ALT.DBF ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table pairs v", ["vortoj.dbf"]),
    ("nelvas-table pairs vortoj.dbf ", []),
    ("nelvas-table d", ["dedupe", "delete", "due"]),
    ("nelvas-table re", ["repair"]),
    ("nelvas-table ex", ["export"]),
    ("nelvas-table export --", ["--help", "--kvtml", "--raw", "--spreadsheet", "--tsv"]),
    ("nelvas-table new --", ["--help", "--width"]),
    ("nelvas-table import vortoj.dbf miaj.csv --", ["--as-written", "--columns", "--dry-run", "--encoding",
                                                    "--help", "--keep-duplicates", "--level", "--reviews",
                                                    "--separator",
                                                    "--spreadsheet", "--x-system"]),
    ("nelvas-table import vortoj.dbf vortoj.apkg --reviews ", ["ALT.DBF", "lernado", "miaj.csv", "notoj.txt",
                                                               "progreso.svg", "vortoj.dbf"]),
    ("nelvas-table import vortoj.dbf miaj.csv --separator s", ["semicolon"]),
    ("nelvas-table import vortoj.dbf miaj.csv --encoding ", ["cp1252", "cp437", "latin1", "utf8"]),
    ("nelvas-table import vortoj.dbf miaj.csv --columns ", []),
    ("nelvas-table import --encoding latin1 --x-system vortoj.dbf ",
     ["ALT.DBF", "lernado", "miaj.csv", "notoj.txt", "progreso.svg", "vortoj.dbf"]),
    ("nelvas-table check -", ["--help"]),
    ("nelvas-table import vortoj.dbf miaj.csv --level ", [str(n) for n in range(10)]),
    ("nelvas-table new vortoj --width ", []),
    ("nelvas-table check ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table export v", ["vortoj.dbf"]),
    ("nelvas-table import --level 2 ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table import vortoj.dbf ", ["ALT.DBF", "lernado", "miaj.csv", "notoj.txt", "progreso.svg",
                                         "vortoj.dbf"]),
    ("nelvas-table import vortoj.dbf miaj.csv ", []),
    ("nelvas-table export vortoj.dbf ", []),
    ("nelvas-table forigu ", []),
    ("nelvas-table find vortoj.dbf hundo --", ["--de", "--eo", "--help"]),
    ("nelvas-table find ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table find vortoj.dbf ", []),
    ("nelvas-table edit vortoj.dbf 3 --", ["--de", "--eo", "--help", "--level-de", "--level-ed"]),
    ("nelvas-table edit vortoj.dbf 3 --level-ed ", [str(n) for n in range(10)]),
    ("nelvas-table edit vortoj.dbf 3 --level-de 7", ["7"]),
    ("nelvas-table edit vortoj.dbf 3 --eo ", []),
    ("nelvas-table edit --de Hund ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table delete vortoj.dbf ", []),
    ("nelvas-table delete -", ["--help"]),
    ("nelvas-table pack ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table dedupe --", ["--dry-run", "--help"]),
    ("nelvas-table dedupe --dry-run ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table stats v", ["vortoj.dbf"]),
    ("nelvas-table history vortoj.dbf --", ["--help", "--journal", "--reviews", "--svg"]),
    ("nelvas-table history vortoj.dbf --svg ", ["lernado", "progreso.svg"]),
    ("nelvas-table history --journal notoj.txt ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table due vortoj.dbf --", ["--help", "--journal", "--on", "--retention", "--reviews", "--tsv", "--words"]),
    ("nelvas-table due vortoj.dbf --reviews n", ["notoj.txt"]),
    ("nelvas-table due vortoj.dbf --retention ", []),
    ("nelvas-table due --on 2026-01-01 ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table due vortoj.dbf --journal n", ["notoj.txt"]),
    ("nelvas-table due vortoj.dbf ", []),
    ("nelvas-table repair --", ["--help", "--mark-cp437"]),
    ("nelvas-table repair ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table spell --", ["--de", "--eo", "--help"]),
    ("nelvas-table spell --eo ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table spell vortoj.dbf ", []),
    ("nelvas-table find --de ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table say vortoj.dbf 3 --", ["--de", "--help", "--wav"]),
    ("nelvas-table say --de ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas-table say vortoj.dbf ", []),
    ("nelvas-table say vortoj.dbf 3 --wav ", ["ALT.DBF", "lernado", "miaj.csv", "notoj.txt", "progreso.svg",
                                                "vortoj.dbf"]),
    ("nelvas-table say --wav x.wav vortoj.dbf ", []),
])
def test_offers(folder, line, offered):
    assert complete(line, folder) == offered



TRAINER_COMPLETION = os.path.join(os.path.abspath(SOURCE), "packaging", "nelvas.bash-completion")


def complete_trainer(line, cwd):
    words = shlex.split(line) + ([""] if line.endswith(" ") else [])
    script = (f"source {shlex.quote(TRAINER_COMPLETION)}\n"
              f"COMP_WORDS=({' '.join(shlex.quote(w) for w in words)})\n"
              f"COMP_CWORD={len(words) - 1}\n"
              "_nelvas\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    result = subprocess.run(["bash", "--norc", "-c", script], capture_output=True, text=True,
                            cwd=cwd, timeout=10)
    assert result.returncode == 0 and result.stderr == "", result.stderr
    return sorted(line for line in result.stdout.splitlines() if line)


@pytest.mark.parametrize("line, offered", [
    ("nelvas ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas v", ["vortoj.dbf"]),
    ("nelvas -", ["--", "--cursor-follows", "--due", "--due=", "--help", "--speak", "--speak=both", "--speak=de",
                  "--speak=eo", "--version"]),
    ("nelvas --speak=", ["--speak=both", "--speak=de", "--speak=eo"]),
    ("nelvas --c", ["--cursor-follows"]),
    ("nelvas --speak=de --cursor-follows ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas vortoj.dbf ", []),
    ("nelvas -- ", ["ALT.DBF", "lernado", "vortoj.dbf"]),
    ("nelvas -- -", []),
])
def test_the_trainer_s_completion_offers(folder, line, offered):
    assert complete_trainer(line, folder) == offered


def test_the_trainer_s_completion_knows_every_option_of_its_help():
    import re
    from pty_terminal import built_program
    text = subprocess.run([built_program("nelvas"), "--help"], capture_output=True, text=True, timeout=10).stdout
    options = set(re.findall(r"(--[a-z-]+)", text))
    offered = set(complete_trainer("nelvas -", os.getcwd()))
    assert options <= offered, options - offered
