"""Typed text as input methods send it, in the real trainer in a
pseudo-terminal: a letter followed by a combining accent is stored and found
as the program's form of the composed letter, also when the accent arrives
in a read of its own; a character that code page 437 lacks rings the bell;
a table name typed with Esperanto letters opens the file of that name."""

import dbfread

from pty_terminal import PtyTerminal
from test_maintenance_e2e import MAIN_MENU_END, NELVAS, start_at_main_menu
from word_tables import write_dbf_word_table

PAIRS = [("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 1)]
ADD_PROMPT = "Aldonu novan vorton (3) plus traduko (D)=germ./(E)=esp."
COMBINING_CIRCUMFLEX = "\u0302"


def test_letter_and_combining_accent_are_stored_and_found_composed(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("7")
        term.wait_for(ADD_PROMPT)
        term.send("fis")
        term.wait_for("(E) = fis")
        # The accent in a read of its own: it joins the "s" shown already.
        term.send(COMBINING_CIRCUMFLEX + "o\r")
        term.wait_for("(D) = ")
        term.send("Fisch\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        assert term.line(9) == "(E) = fi^so"
        term.send("j")
        term.wait_for("Aldonu novan vorton (4)")
        term.send("\r\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send("f")
        term.wait_for(MAIN_MENU_END)

        term.send("1")
        term.wait_for("3) Traduku")
        term.send("3")
        term.wait_for("Direkto (D)-E a")
        term.send("e")
        term.wait_for("Enmetu fontvorto")
        term.send("fis" + COMBINING_CIRCUMFLEX + "o\r")
        term.wait_for("Presu ian klavon !!!")
        assert term.line(2) == "fi^so"
        assert term.line(3) == "Fisch"
        term.send(" ")
        term.wait_for(lambda t: t.line(1) == "Enmetu fontvorto (a\u00fa # por fini) E:")
        term.send("#\r")
        term.wait_for("3) Traduku")
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0

    raw = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), raw=True))
    assert raw[2]["F1"] == b"fi^so".ljust(40)
    assert raw[2]["F2"] == b"Fisch".ljust(40)


def test_character_without_a_form_rings_the_bell_and_is_not_typed(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("7")
        term.wait_for(ADD_PROMPT)
        bells = term.screen.bells
        term.send("10 \u20ac")  # the euro sign: code page 437 has none
        term.wait_for(lambda t: t.screen.bells == bells + 1 and t.line(4) == "(E) = 10")
        term.send("x" + COMBINING_CIRCUMFLEX)  # an accent that makes no letter here
        term.wait_for(lambda t: t.screen.bells == bells + 2 and t.line(4) == "(E) = 10 x")
        term.send("\r\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0


def test_typed_name_with_esperanto_letters_opens_the_file_of_that_name(tmp_path):
    for name in ("\u0109evaloj", "a\u016dtoj"):
        write_dbf_word_table(tmp_path / (name + ".dbf"), PAIRS)
        (tmp_path / "nelvas.log").unlink(missing_ok=True)
        with PtyTerminal([NELVAS], cwd=tmp_path) as term:
            term.wait_for("Datenara nomo : ")
            term.send(name + "\r")
            start_at_main_menu(term)
            term.send("8")
            assert term.wait_exit() == 0
        assert (tmp_path / "nelvas.log").read_bytes() == (name + "=0\r\n" + name + "=0\r\n").encode()
