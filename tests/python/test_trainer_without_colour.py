"""The trainer for learners who cannot tell colours apart or who use a
screen reader or a braille display: the real program in a pseudo-terminal
rendered by pyte, over the screens that mark something (the greeting, the
main menu, a listing of a level, a pair the table holds already, a look-up).

With NO_COLOR set (no-color.org) no cell has a colour of its own: every
cell is in the terminal's default colours, and the cells that a light
background marked are in reverse video. With --cursor-follows the
terminal's cursor stands on the item the screen marks. Without either,
every screen is the same to the byte as without the new options at all
(NO_COLOR empty counts as not set)."""
import os
import re

import pytest

from pty_terminal import PtyTerminal, built_program
from word_tables import write_dbf_word_table

NELVAS = built_program("nelvas")
PAIRS = [("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 1), ("domo", "Haus", 1, 4)]
PROMPT = "Presu ian klavon !!!"


def at_main_menu(term):
    return term.line(22) == "8) FINU"


# The screens visited, each: its name, the keys that lead to it from the
# screen before (sent one at a time: a prompt drops keys typed ahead of
# it), and what tells that it is shown.
VISIT = [
    ("greeting", "", lambda t: PROMPT in "\n".join(t.display)),
    ("main menu", "x", at_main_menu),
    ("listing of level 1", "2d1", lambda t: "kato" in "\n".join(t.display) and PROMPT in "\n".join(t.display)),
    ("main menu again", "x", at_main_menu),
    ("a pair the table holds", "7", lambda t: t.line(25).startswith("ATENTU: la datenaro jam havas")),
    ("main menu after adding", "f", at_main_menu),
    ("look-up", "13e", lambda t: "Enmetu fontvorto" in "\n".join(t.display)),
    ("look-up found", "", lambda t: t.line(2) == "hundo" and PROMPT in t.line(4)),
]
# Lines typed on a screen before its last key, whole.
TYPED = {"a pair the table holds": "hundo\rHund\r", "look-up found": "hund\r"}


def settle(term):
    """Renders until the trainer has written nothing for a while: it waits."""
    while term.pump(0.15):
        pass


def visit(tmp_path, arguments=(), no_color=None):
    """Walks VISIT; per screen (name, text rows, cells, cursor), and every
    byte the trainer wrote."""
    folder = tmp_path / f"run{len(list(tmp_path.iterdir()))}"
    folder.mkdir()
    write_dbf_word_table(folder / "vortoj.dbf", PAIRS)
    env = dict(os.environ, TERM="xterm")
    env.pop("NO_COLOR", None)
    if no_color is not None:
        env["NO_COLOR"] = no_color
    screens = []
    with PtyTerminal([NELVAS, *arguments, "vortoj.dbf"], cwd=folder, env=env) as term:
        for name, keys, shown in VISIT:
            for key in keys:
                term.send(key)
                settle(term)
            if name in TYPED:
                term.send(TYPED[name])
            term.wait_for(shown)
            settle(term)
            cells = [[term.screen.buffer[y][x] for x in range(80)] for y in range(25)]
            screens.append((name, [term.line(r) for r in range(1, 26)], cells, term.cursor))
        term.send("x")
        settle(term)
        term.send("#\r")
        term.wait_for(lambda t: "Normala metodo" in "\n".join(t.display))
        term.send("4")
        term.wait_for(at_main_menu)
        term.send("8")
        assert term.wait_exit() == 0
        return screens, bytes(term.output)


def marked(cell):
    """A cell that a colour marks: a light background, as the trainer draws
    the asked word, the right answer and a warning."""
    return cell.bg not in ("default", "black")


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    return visit(tmp_path_factory.mktemp("plain"))


def test_an_empty_no_color_changes_not_a_byte(plain, tmp_path):
    screens, output = visit(tmp_path, no_color="")
    assert output == plain[1]
    assert [s[3] for s in screens] == [s[3] for s in plain[0]]


def test_the_marked_screens_mark_something(plain):
    names = {name for name, _, cells, _ in plain[0] if any(marked(c) for row in cells for c in row)}
    assert {"listing of level 1", "a pair the table holds", "look-up found"} <= names, names
    # Where the cursor stands without --cursor-follows is not on the mark.
    assert all(cursor != first_marked(cells) for name, _, cells, cursor in plain[0] if name in names)


def test_no_color_draws_no_colour_and_reverses_what_colour_marked(plain, tmp_path):
    screens, output = visit(tmp_path, no_color="1")
    # No colour number in any SGR sequence, not even the default one spelled out.
    for parameters in re.findall(rb"\x1b\[([0-9;]*)m", output):
        for number in parameters.split(b";"):
            assert not number or not (30 <= int(number) <= 49 or 90 <= int(number) <= 107), parameters
    for (name, rows, cells, cursor), (_, plain_rows, plain_cells, plain_cursor) in zip(screens, plain[0]):
        assert rows == plain_rows, name
        assert cursor == plain_cursor, name
        for y in range(25):
            for x in range(80):
                cell, was = cells[y][x], plain_cells[y][x]
                assert (cell.fg, cell.bg) == ("default", "default"), (name, x + 1, y + 1, cell)
                assert cell.reverse == marked(was), (name, x + 1, y + 1, cell, was)
                assert cell.blink == was.blink, (name, x + 1, y + 1)


def first_marked(cells):
    for y in range(25):
        for x in range(80):
            if marked(cells[y][x]):
                return x + 1, y + 1
    return None


@pytest.mark.parametrize("arguments, no_color", [(["--cursor-follows"], None), (["--cursor-follows"], "1")])
def test_the_cursor_follows_the_marked_item_of_each_screen(plain, tmp_path, arguments, no_color):
    screens, _ = visit(tmp_path, arguments, no_color)
    for (name, rows, _, cursor), (_, plain_rows, plain_cells, plain_cursor) in zip(screens, plain[0]):
        assert rows == plain_rows, name
        mark = first_marked(plain_cells)
        assert cursor == (mark or plain_cursor), (name, cursor, mark, plain_cursor)
