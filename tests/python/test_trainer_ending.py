"""The ways a run ends besides "8) FINU": a signal, a closed terminal, the
interrupt key. Each still saves the progress and closes the table."""

import datetime
import signal

import pytest

from pty_terminal import KEY_CTRL_C, PtyTerminal, built_program
from test_trainer_run import KEY_PROMPT, PAIRS, in_main_menu
from word_tables import word_table_bytes

NELVAS = built_program("nelvas")
LEAVE_ALTERNATE_SCREEN = b"\x1b[?1049l"


@pytest.fixture
def run(tmp_path):
    """The trainer on a fresh table, with a progress file from an earlier run."""
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    (tmp_path / "nelvas.log").write_bytes(b"ALIA=3\r\nALIA=1\r\n")
    term = PtyTerminal([NELVAS, "vortoj"], cwd=tmp_path)
    term.table = table
    term.table_before = table.read_bytes()
    yield term
    term.close()


def reach(term, place):
    term.wait_for(KEY_PROMPT)
    if place == "greeting":
        return
    term.send(b"x")
    term.wait_for(in_main_menu)
    if place == "drill menu":
        term.send(b"1")
        term.wait_for(lambda t: t.line(1) == "Demandu")
    elif place == "direction prompt":
        term.send(b"2")
        term.wait_for("Direkto (D)-E")


def end(term, how):
    if how == "SIGTERM":
        term.send_signal(signal.SIGTERM)
    elif how == "SIGHUP":
        term.send_signal(signal.SIGHUP)
    elif how == "Ctrl-C":
        term.send(KEY_CTRL_C)
    elif how == "closed terminal":
        term.hang_up()


@pytest.mark.parametrize("how", ["SIGTERM", "SIGHUP", "Ctrl-C", "closed terminal"])
@pytest.mark.parametrize("place", ["greeting", "main menu", "drill menu", "direction prompt"])
def test_run_ends_in_order_and_saves_the_progress(tmp_path, run, place, how):
    reach(run, place)
    end(run, how)
    assert run.wait_exit() == 0
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=3\r\nvortoj=1\r\n"
    assert run.table.read_bytes() == run.table_before
    assert not list(tmp_path.glob("nelvas.log.new*"))
    if how != "closed terminal":
        assert run.output.endswith(LEAVE_ALTERNATE_SCREEN)


def test_signal_at_the_name_prompt_opens_and_writes_nothing(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    with PtyTerminal([NELVAS], cwd=tmp_path) as term:
        term.wait_for("Datenara nomo : ")
        term.send(b"vortoj")
        term.wait_for("Datenara nomo : vortoj")
        term.send_signal(signal.SIGTERM)
        assert term.wait_exit() == 0
    assert not (tmp_path / "nelvas.log").exists()


@pytest.mark.parametrize("how", ["SIGTERM", "closed terminal"])
def test_run_ended_after_a_change_keeps_it_and_dates_the_header(tmp_path, how):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes([("hundo", "Hund", "2", "1"), ("kato", "Katze", "1", "1")]))
    (tmp_path / "nelvas.log").write_bytes(b"ALIA=5\r\nALIA=1\r\n")
    with PtyTerminal([NELVAS, "vortoj"], cwd=tmp_path) as term:
        term.wait_for(KEY_PROMPT)
        term.send(b"x")
        term.wait_for(in_main_menu)
        term.send(b"1")
        term.wait_for("2) Plurelekta metodo")
        term.send(b"1")
        term.wait_for("Direkto (D)-E a")
        term.send(b"d")
        term.wait_for("^Stupo : (0..9) =")
        term.send(b"2")
        term.wait_for(lambda t: t.line(19) == "D:Hund")
        term.send(b"hundo\r")  # right: level 2 becomes 3 in the file at once
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(19) == "4) FINU")
        end(term, how)
        assert term.wait_exit() == 0
    content = table.read_bytes()
    today = datetime.date.today()
    assert tuple(content[1:4]) == (today.year - 1900, today.month, today.day)
    assert content[4:8] == (2).to_bytes(4, "little")
    record_1 = content[161:161 + 43]
    assert record_1[41:43] == b"31"
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=2\r\nvortoj=1\r\n"


@pytest.mark.parametrize("how", ["SIGTERM", "SIGHUP", "closed terminal"])
def test_run_ended_while_adding_words_keeps_the_pairs_and_counts_them(tmp_path, how):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(PAIRS))
    with PtyTerminal([NELVAS, "vortoj"], cwd=tmp_path) as term:
        term.wait_for(KEY_PROMPT)
        term.send(b"x")
        term.wait_for(in_main_menu)
        term.send(b"7")
        for esperanto, german, number in [(b"muso", b"Maus", 4), (b"a\xc5\xadto", b"Auto", 5)]:
            term.wait_for("Aldonu novan vorton (%d)" % number)
            term.wait_for("(E) = ")
            term.send(esperanto + b"\r")
            term.wait_for("(D) = ")
            term.send(german + b"\r")
            term.wait_for("Korekte ?")
            term.send(b"j")
        term.wait_for("Aldonu novan vorton (6)")  # the learner is typing the next pair
        term.send(b"kukolo")
        end(term, how)
        assert term.wait_exit() == 0
    content = table.read_bytes()
    today = datetime.date.today()
    assert tuple(content[1:4]) == (today.year - 1900, today.month, today.day)
    assert content[4:8] == (5).to_bytes(4, "little")
    records = [content[161 + 43 * i:161 + 43 * (i + 1)] for i in range(5)]
    assert records[3] == b" " + b"muso".ljust(20) + b"Maus".ljust(20) + b"11"
    assert records[4] == b" " + b"a\xa3to".ljust(20) + b"Auto".ljust(20) + b"11"
    assert content[161 + 43 * 5:] == b"\x1a"
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"
