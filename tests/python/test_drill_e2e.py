"""One drill of the real trainer in a pseudo-terminal: from the main menu
through the drill menu to a question, answered right, and the raised level
found in the table file by an independent reader after the orderly end."""

import dbfread

from pty_terminal import PtyTerminal, built_program
from word_tables import write_dbf_word_table

NELVAS = built_program("nelvas")
PAIRS = [("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 1), ("domo", "Haus", 1, 4)]


def test_right_answer_raises_the_level_in_the_file(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("1")
        term.wait_for("2) Plurelekta metodo")
        term.send("1")
        term.wait_for("Direkto (D)-E a")
        term.send("d")
        term.wait_for("^Stupo : (0..9) =")
        term.send("2")
        term.wait_for(lambda t: t.line(20) == "?:")
        assert term.line(16) == "Nelvas el ^stupo 2 (1)  #=Finu"
        assert term.line(19) == "D:Hund"
        bells = term.bells

        term.send("hundo\r")
        # A certain match: the only word is judged at once and the drill
        # menu is back, its statistics counting the word on level 3.
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(15).startswith("1) Normala"))
        assert term.bells == bells + 1
        assert term.line(6) == "     2     0*     0"
        assert term.line(7) == "     3     1      0"
        term.send("4")
        term.wait_for(lambda t: t.line(22) == "8) FINU")
        term.send("8")
        assert term.wait_exit() == 0

    records = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), encoding="cp437"))
    levels = [(r["F1"], r["F12"], r["F21"]) for r in records]
    assert levels == [("hundo", 3, 1), ("kato", 1, 1), ("domo", 1, 4)]
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=2\r\nvortoj=0\r\n"
