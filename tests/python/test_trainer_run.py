"""The trainer started as a learner starts it: in a terminal, with a table
named on the command line or typed, through the greeting into the main
menu and out again."""

import os
import re
import subprocess

import pytest

from pty_terminal import KEY_F, PtyTerminal, built_program
from word_tables import word_table_bytes

NELVAS = built_program("nelvas")
KEY_PROMPT = "Presu ian klavon !!!"
PAIRS = [("hundo", "Hund", "3", "1"), ("kato", "Katze", "0", "1"), ("birdo", "Vogel", "3", "9")]


def project_version():
    with open(os.path.join(os.environ["NELVAS_SOURCE"], "CMakeLists.txt")) as cmake:
        return re.search(r"project\(nelvas VERSION ([0-9.]+)", cmake.read()).group(1)


@pytest.fixture
def table(tmp_path):
    path = tmp_path / "vortoj.dbf"
    path.write_bytes(word_table_bytes(PAIRS))
    return path


def start(tmp_path, *arguments):
    return PtyTerminal([NELVAS, *arguments], cwd=tmp_path)

USAGE = "Usage: nelvas [--speak[=eo|de|both]] [--cursor-follows] [--due[=N]] [TABLE]"


def in_main_menu(term):
    return term.line(1) == "ESPERANTO-Repetitoro" and term.line(22) == "8) FINU"


@pytest.mark.parametrize("option, expected", [("--help", USAGE), ("-h", USAGE),
                                              ("--version", "nelvas " + project_version())])
def test_help_and_version_need_no_terminal(tmp_path, option, expected):
    done = subprocess.run([NELVAS, option], cwd=tmp_path, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=10)
    assert done.returncode == 0
    assert expected in done.stdout
    assert list(tmp_path.iterdir()) == []


def test_without_a_terminal_it_says_so_and_fails(tmp_path, table):
    done = subprocess.run([NELVAS, "vortoj"], cwd=tmp_path, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=10)
    assert done.returncode == 1
    assert "not a terminal" in done.stderr
    assert not (tmp_path / "nelvas.log").exists()


def test_greeting_main_menu_and_leaving_with_8(tmp_path, table):
    before = table.read_bytes()
    with start(tmp_path, "vortoj") as term:
        term.wait_for(KEY_PROMPT)
        assert term.line(1) == " " * 27 + "Saluton kara samideano !"
        assert "anta\u00fa, anstata\u00fa super" in term.line(8)
        assert "da\u00df es optimal" in term.line(17)
        assert term.line(23) == " ESPERANTO."
        assert term.line(24) == KEY_PROMPT
        assert term.row_colours(24)[:21] == "b" * 20 + "n"
        term.send(b"x")
        term.wait_for(in_main_menu)
        assert term.line(3) == "         D->E    E->D"
        assert term.line(4) == "     0     1*     0*"
        assert term.line(5) == "     1     0      2"
        assert term.line(7) == "     3     2      0"
        assert term.line(13) == "     9     0      1"
        assert term.line(15) == "0) Pepu    jes"
        term.wait_for(lambda t: t.cursor == (1, 23))
        term.send(b"8")
        assert term.wait_exit() == 0
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"
    assert table.read_bytes() == before  # only read: the header keeps its date


def test_typed_name_keeps_its_case_in_the_progress_file(tmp_path, table):
    with start(tmp_path) as term:
        term.wait_for(lambda t: t.line(1) == "Datenara nomo :" and t.cursor == (17, 1))
        term.send(b"vortoj.dbf\r")
        term.wait_for(KEY_PROMPT)
        term.send(b"x")
        term.wait_for(in_main_menu)
        term.send(b"8")
        assert term.wait_exit() == 0
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"


@pytest.mark.parametrize("arguments, problem", [(("--frob",), "unknown option --frob"),
                                                 (("vortoj", "alia"), "extra operand alia"),
                                                 (("--help", "extra"), "extra operand extra"),
                                                 (("-x", "vortoj"), "unknown option -x")])
def test_a_wrong_command_line_is_a_usage_error_and_opens_nothing(tmp_path, table, arguments, problem):
    before = table.read_bytes()
    done = subprocess.run([NELVAS, *arguments], cwd=tmp_path, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=10)
    assert done.returncode == 2
    assert done.stderr.splitlines()[:2] == ["nelvas: " + problem, USAGE]
    assert done.stdout == ""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["vortoj.dbf"]
    assert table.read_bytes() == before


def test_an_empty_typed_name_ends_at_once(tmp_path, table):
    with start(tmp_path) as term:
        term.wait_for("Datenara nomo :")
        assert term.line(1) == "Datenara nomo :"
        term.send(b"\r")
        assert term.wait_exit() == 0
    assert not (tmp_path / "nelvas.log").exists()


def test_missing_table_is_named_with_its_reason(tmp_path):
    with start(tmp_path, "mankas") as term:
        assert term.wait_exit() == 1
        told = term.output.decode("utf-8", "replace")
    assert 'cannot open the table "mankas.dbf": No such file or directory' in told
    assert not (tmp_path / "nelvas.log").exists()


def test_progress_file_marks_the_statistics_and_is_saved_as_read(tmp_path, table):
    (tmp_path / "nelvas.log").write_bytes(b"ALIA=3\r\nALIA=a\r\n")
    with start(tmp_path, "vortoj.dbf") as term:
        term.wait_for(KEY_PROMPT)
        term.send(KEY_F[1])  # a function key ends the greeting too
        term.wait_for(in_main_menu)
        assert term.line(7) == "     3     2*     0"
        assert "*" not in "".join(term.line(row) for row in range(4, 14) if row != 7)
        term.send(b"8")
        assert term.wait_exit() == 0
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=3\r\nvortoj=49\r\n"


def test_menus_bell_and_direction_prompt(tmp_path, table):
    with start(tmp_path, "vortoj") as term:
        term.wait_for(KEY_PROMPT)
        term.send(b"x")
        term.wait_for(in_main_menu)
        term.send(b"0")
        term.wait_for(lambda t: t.line(15) == "0) Pepu    ne")
        term.send(b"1")
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(19) == "4) FINU")
        term.send(b"4")
        term.wait_for(in_main_menu)
        assert term.line(15) == "0) Pepu    ne"
        term.send(b"5")
        term.wait_for("Direkto (D)-E a\u00fa (E)-D   :")
        assert term.line(10)[49:] == "Direkto (D)-E a\u00fa (E)-D   :"
        term.send(KEY_F[10])  # its second code is that of "D": no answer
        term.send(b"x")
        term.pump(0.2)
        assert term.line(10)[49:] == "Direkto (D)-E a\u00fa (E)-D   :"
        term.send(b"\x03")  # Ctrl-C: the run ends in order
        assert term.wait_exit() == 0
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"


def test_the_statistics_count_every_record_of_a_table_of_many_blocks(tmp_path):
    """7,001 records, read by the start-up in blocks of a few thousand: each
    counted once at its level, deleted ones too; a level field of a blank or
    a letter at level 0."""
    def level(n, step, blank_every, text):
        return text if n % blank_every == 0 else str(n * step % 10)

    pairs = [(f"vorto{n}", f"Wort{n}", level(n, 1, 17, " "), level(n, 7, 23, "x")) for n in range(7001)]
    table = bytearray(word_table_bytes(pairs, width=40))
    header_length, record_length = 161, 83
    for n in range(0, len(pairs), 5):
        table[header_length + n * record_length] = ord("*")
    (tmp_path / "vortoj.dbf").write_bytes(bytes(table))
    counts = [[0] * 10, [0] * 10]
    for _, _, de, ed in pairs:
        counts[0][int(de) if de.isdigit() else 0] += 1
        counts[1][int(ed) if ed.isdigit() else 0] += 1
    with start(tmp_path, "vortoj") as term:
        term.wait_for(KEY_PROMPT)
        term.send(b"x")
        term.wait_for(in_main_menu)
        for lvl in range(10):
            mark = "*" if lvl == 0 else " "
            assert term.line(4 + lvl) == f"{lvl:6d}{counts[0][lvl]:6d}{mark}{counts[1][lvl]:6d}{mark}".rstrip()
        term.send(b"7")  # adding a word numbers it after every record counted
        term.wait_for("Aldonu novan vorton (7002)")
        term.send(b"\x03")
        assert term.wait_exit() == 0
