"""The trainer where terminals are as users have them: a window of 80 x 24,
the size most open at, and Ctrl-Z, which suspends a terminal program until
the shell's fg brings it back."""
import re
import shutil
import subprocess
import time
import uuid

import dbfread
import pytest

from pty_terminal import PtyTerminal, built_program
from word_tables import write_dbf_word_table

NELVAS = built_program("nelvas")
PAIRS = [("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 1), ("domo", "Haus", 1, 4)]
GROW_REQUEST = b"\x1b[8;25;80t"
LEAVE_ALTERNATE_SCREEN = b"\x1b[?1049l"
ENTER_ALTERNATE_SCREEN = b"\x1b[?1049h"
CTRL_Z = b"\x1a"


@pytest.fixture
def table(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    return tmp_path / "vortoj.dbf"


def test_80_by_24_asks_once_to_grow_and_tells_how(tmp_path, table):
    with PtyTerminal([NELVAS, "vortoj.dbf"], rows=24, cwd=tmp_path) as term:
        term.wait_for("nun 80 x 24.")
        assert [term.line(row) for row in (1, 2, 3, 4)] == [
            "Fenestro tro malgranda:", "necesas 80 x 25,", "nun 80 x 24.", ""]
        assert term.line(5).startswith("Pligrandigu la fenestron ĝis 25 linioj")
        assert term.line(6).startswith("Vergrößere das Fenster auf 25 Zeilen oder drücke")
        assert term.line(7).strip() == "resize -s 25 80; fg"
        assert "tmux" in term.line(8) and "set status off" in term.line(8)
        assert "screen" in term.line(9) and "height 25 80" in term.line(9)
        assert term.output.count(GROW_REQUEST) == 1
        assert term.output.index(GROW_REQUEST) < term.output.index(b"Fenestro tro malgranda")

        term.resize(80, 23)  # smaller still: the notice follows, no second request
        term.wait_for("nun 80 x 23.")
        term.resize(80, 25)
        term.wait_for("Presu ian klavon !!!")
        assert term.line(1).strip() == "Saluton kara samideano !"
        assert len(re.findall(rb"\x1b\[8;[0-9]*;[0-9]*t", term.output)) == 1
        term.send("x")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0


def test_79_by_30_asks_for_columns_not_rows(tmp_path, table):
    with PtyTerminal([NELVAS, "vortoj.dbf"], columns=79, rows=30, cwd=tmp_path) as term:
        term.wait_for("nun 79 x 30.")
        assert term.line(5).startswith("Pligrandigu la fenestron ĝis 80 kolumnoj, aŭ premu Ctrl-Z")
        assert term.line(6).startswith("Vergrößere das Fenster auf 80 Spalten oder drücke Ctrl-Z und tippe:")
        assert term.line(7).strip() == "resize -s 30 80; fg"
        assert "Zeilen" not in term.line(6) and "linioj" not in term.line(5)
        term.resize(80, 30)
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0


def drill_question(term):
    """From the greeting to the first question of the normal drill, German
    to Esperanto, level 2: the only word there is Hund."""
    for key, shown in (("x", lambda t: t.line(22) == "8) FINU"), ("1", "2) Plurelekta metodo"),
                       ("1", "Direkto (D)-E a"), ("d", "^Stupo : (0..9) ="),
                       ("2", lambda t: t.line(20) == "?:")):
        term.send(key)
        term.wait_for(shown)
    assert term.line(19) == "D:Hund"


def in_drill_menu_with_hund_raised(term):
    return term.line(1) == "Demandu" and term.line(7) == "     3     1      0"


def levels_of(table):
    return [(r["F1"], r["F12"]) for r in dbfread.DBF(str(table), encoding="cp437")]


def test_ctrl_z_gives_the_terminal_back_and_judges_nothing(tmp_path, table):
    # Started as the leader of a session of its own, the trainer's process
    # group is orphaned: the system skips the stop itself, but the terminal
    # is given back and taken again, and the answer is judged as typed.
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        drill_question(term)
        term.send("hun")
        term.wait_for(lambda t: t.line(20) == "?:hun")
        before = len(term.output)
        term.send(CTRL_Z)
        term.wait_for(lambda t: ENTER_ALTERNATE_SCREEN in t.output[before:])
        after = bytes(term.output[before:])
        assert after.index(LEAVE_ALTERNATE_SCREEN) < after.index(ENTER_ALTERNATE_SCREEN)
        term.wait_for(lambda t: t.line(20) == "?:hun" and t.line(19) == "D:Hund")
        term.send("do\r")
        term.wait_for(in_drill_menu_with_hund_raised)
        term.send("4")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0
        assert term.terminal_settings() == term.settings_at_start
    assert levels_of(table)[0] == ("hundo", 3)


class TmuxPane:
    """A bash in a tmux pane of 80 x 25 on a server of its own."""

    def __init__(self, cwd):
        self.socket = "nelvas-test-" + uuid.uuid4().hex
        config = cwd / "tmux.conf"
        config.write_text("set -g status off\n")
        self.tmux("-f", str(config), "new-session", "-d", "-x", "80", "-y", "25", "-c", str(cwd),
                  "env PS1='nelvas-test$ ' bash --norc --noprofile -i")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True,
                              timeout=20, check=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", "-t", "0", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "0").splitlines()

    def wait_for(self, shown, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.screen()
            if shown(lines):
                return lines
            if time.monotonic() > deadline:
                raise AssertionError("not shown in time; the pane:\n" + "\n".join(lines))
            time.sleep(0.05)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=20)


def line(lines, row):
    return lines[row - 1].rstrip() if row <= len(lines) else ""


@pytest.mark.skipif(shutil.which("tmux") is None, reason="tmux is not installed")
def test_ctrl_z_suspends_and_fg_brings_the_same_screen_back(tmp_path, table):
    pane = TmuxPane(tmp_path)
    try:
        pane.wait_for(lambda lines: any(l.startswith("nelvas-test$") for l in lines))
        pane.send(f"{NELVAS} vortoj.dbf", "Enter")
        pane.wait_for(lambda lines: any("Presu ian klavon !!!" in l for l in lines))
        for key, text in (("x", "8) FINU"), ("1", "2) Plurelekta metodo"), ("1", "Direkto (D)-E a"),
                          ("d", "^Stupo : (0..9) ="), ("2", "?:")):
            pane.send(key)
            pane.wait_for(lambda lines: any(l.rstrip() == text or text in l for l in lines))
        pane.send("hun")
        drilled = pane.wait_for(lambda lines: line(lines, 20) == "?:hun")
        assert line(drilled, 19) == "D:Hund"

        pane.send("C-z")
        stopped = pane.wait_for(lambda lines: any("Stopped" in l for l in lines) and
                                any(l.rstrip() == "nelvas-test$" for l in lines))
        assert not any("Hund" in l for l in stopped)
        pane.send("fg", "Enter")
        back = pane.wait_for(lambda lines: line(lines, 20) == "?:hun")
        assert [l.rstrip() for l in back] == [l.rstrip() for l in drilled]

        pane.send("do", "Enter")
        pane.wait_for(lambda lines: line(lines, 1) == "Demandu" and line(lines, 7) == "     3     1      0")
        pane.send("4")
        pane.wait_for(lambda lines: line(lines, 22) == "8) FINU")
        pane.send("8")
        pane.wait_for(lambda lines: any(l.rstrip() == "nelvas-test$" for l in lines[-3:]) or
                      line(lines, 1).startswith("nelvas-test$"))
    finally:
        pane.close()
    assert levels_of(table)[0] == ("hundo", 3)
