"""The terminal backend as a user's terminal sees it, through the console demo."""

import os
import signal
import subprocess

import pytest

from pty_terminal import KEY_CTRL_C, PtyTerminal, built_program

DEMO = built_program("tests/console/console_demo")
LEAVE_ALTERNATE_SCREEN = b"\x1b[?1049l"
# What a PC screen shows for bytes 0..31; byte 0 is a blank.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def expected_glyph(byte):
    if byte < 32:
        return CONTROL_GLYPHS[byte]
    if byte == 127:
        return "⌂"
    return bytes([byte]).decode("cp437")


@pytest.fixture
def demo(tmp_path):
    done_file = tmp_path / "done"
    term = PtyTerminal([DEMO, "--done-file", str(done_file)], cwd=tmp_path)
    term.done_file = done_file
    yield term
    term.close()


def test_every_byte_shows_its_code_page_437_glyph(demo):
    demo.wait_for("console demo")
    for byte in range(256):
        column, row = 1 + byte % 32, 3 + byte // 32
        assert demo.cell(column, row).data == expected_glyph(byte), "byte %d" % byte


def test_pc_colours_show_as_their_ansi_colours(demo):
    demo.wait_for("console demo")
    ansi_of_pc = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]
    for colour in range(16):
        name = ("bright" if colour >= 8 else "") + ansi_of_pc[colour % 8]
        assert demo.cell(1 + colour, 12).fg == name, "text colour %d" % colour
    for background in range(8):
        assert demo.cell(1 + background, 13).bg == ansi_of_pc[background], "background %d" % background
    assert demo.row_colours(14)[:21] == "b" * 20 + "n"
    assert demo.row_colours(15)[:8] == "r" * 7 + "n"


def test_keys_arrive_decoded(demo):
    demo.wait_for("console demo")
    demo.send(b"\x1b[A" + "ĉŭä".encode() + b"\x1bOP")
    demo.send(b"\x1b")  # a lone Esc, once the timeout has passed
    demo.wait_for("keys: 0 72 94 99 163 132 0 59 27")


def test_line_input_echoes_and_takes_back(demo):
    demo.wait_for("console demo")
    demo.send("lSaluton\x7f\x7fn\r")
    demo.wait_for("line: 83 97 108 117 116 110")
    demo.send("l")
    demo.wait_for("line:")
    demo.send("ĝis")
    demo.wait_for(lambda t: t.line(21) == "line: ^gis")
    assert demo.cursor == (11, 21)


def test_bell_sounds(demo):
    demo.wait_for("console demo")
    demo.send("b")
    demo.wait_for("keys: 98")
    assert demo.bells == 1


@pytest.mark.parametrize("how", ["key q", "Ctrl-C", "SIGTERM", "SIGINT", "SIGHUP"])
def test_terminal_is_given_back_after_an_orderly_end(demo, how):
    demo.wait_for("console demo")
    if how == "key q":
        demo.send("q")
    elif how == "Ctrl-C":
        demo.send(KEY_CTRL_C)
    else:
        demo.send_signal(getattr(signal, how))
    assert demo.wait_exit() == 0
    assert demo.done_file.read_text() == "orderly end\n"
    assert demo.terminal_settings() == demo.settings_at_start
    assert demo.output.endswith(LEAVE_ALTERNATE_SCREEN)


@pytest.mark.parametrize("how, status", [("SIGQUIT", -signal.SIGQUIT), ("abort", -signal.SIGABRT)])
def test_terminal_is_given_back_when_the_program_dies(demo, how, status):
    demo.wait_for("console demo")
    if how == "abort":
        demo.send("a")
    else:
        demo.send_signal(signal.SIGQUIT)
    assert demo.wait_exit() == status
    assert not demo.done_file.exists()
    assert demo.terminal_settings() == demo.settings_at_start
    assert LEAVE_ALTERNATE_SCREEN in demo.output


def test_hang_up_ends_the_run_without_spinning(demo):
    demo.wait_for("console demo")
    demo.hang_up()
    assert demo.wait_exit() == 0
    assert demo.done_file.read_text() == "orderly end\n"
    assert demo.cpu_seconds() < 0.5


def test_small_terminal_asks_for_a_larger_window_and_ignores_keys(tmp_path):
    with PtyTerminal([DEMO], columns=60, rows=20, cwd=tmp_path) as term:
        term.wait_for("80 x 25")
        assert "console demo" not in "".join(term.display)
        term.send("x")
        term.resize(80, 25)
        term.wait_for("console demo")
        term.send("y")
        term.wait_for("keys: 121")
        term.resize(100, 30)
        term.wait_for(lambda t: t.line(1).startswith("console demo") and t.line(30) == "")
        term.send("q")
        assert term.wait_exit() == 0


def test_a_resize_redraws_the_whole_screen(tmp_path):
    with PtyTerminal([DEMO], cwd=tmp_path) as term:
        term.wait_for("console demo")
        term.screen.reset()  # forget everything: only a full redraw brings it back
        term.resize(81, 26)
        term.wait_for("Presu ian klavon !!!")
        assert term.line(1).startswith("console demo")
        term.send("q")
        assert term.wait_exit() == 0


@pytest.mark.parametrize("not_a_terminal", ["stdin", "stdout"])
def test_without_a_terminal_it_says_so_and_exits_1(not_a_terminal):
    master, slave = os.openpty()
    try:
        stdin = subprocess.DEVNULL if not_a_terminal == "stdin" else slave
        stdout = subprocess.PIPE if not_a_terminal == "stdout" else slave
        result = subprocess.run([DEMO], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                timeout=10)
    finally:
        os.close(slave)
        os.set_blocking(master, False)
        try:
            written = os.read(master, 4096)
        except (BlockingIOError, OSError):
            written = b""
        os.close(master)
    assert result.returncode == 1
    named = {"stdin": b"standard input", "stdout": b"standard output"}[not_a_terminal]
    assert named + b" is not a terminal" in result.stderr
    assert written == b"" and (result.stdout or b"") == b""


def test_a_stop_from_outside_gives_back_the_terminal_and_takes_it_again(demo):
    demo.wait_for("console demo")
    before = len(demo.output)
    demo.send_signal(signal.SIGTSTP)
    # The demo leads an orphaned process group, so the stop itself is
    # skipped by the system; giving back and taking again still happen.
    demo.wait_for(lambda t: b"\x1b[?1049h" in t.output[before:])
    after = bytes(demo.output[before:])
    assert after.index(LEAVE_ALTERNATE_SCREEN) < after.index(b"\x1b[?1049h")
    demo.wait_for("console demo")
    demo.send("q")
    assert demo.wait_exit() == 0
    assert demo.terminal_settings() == demo.settings_at_start
