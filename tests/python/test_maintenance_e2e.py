"""The maintenance operations of the real trainer in a pseudo-terminal: a
pair typed in UTF-8 reaches the table in code page 437, a moved level and a
look-up by a typed umlaut; the table file is read back by python3-dbfread
after the orderly end."""

import dbfread

from pty_terminal import PtyTerminal, built_program
from word_tables import write_dbf_word_table

NELVAS = built_program("nelvas")
PAIRS = [("hundo", "Hund", 2, 1), ("kato", "Katze", 1, 1), ("domo", "Haus", 1, 4)]
MAIN_MENU_END = lambda t: t.line(22) == "8) FINU"


def start_at_main_menu(term):
    term.wait_for("Presu ian klavon !!!")
    term.send("x")
    term.wait_for(MAIN_MENU_END)


def test_typed_pair_is_stored_in_code_page_437(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("7")
        term.wait_for("Aldonu novan vorton (4) plus traduko (D)=germ./(E)=esp.")
        term.send("\u0109ambreto\r")
        term.wait_for("(D) = ")
        term.send("K\u00e4mmerchen\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        # The Esperanto letter is shown as the two characters it is stored as.
        assert term.line(9) == "(E) = ^cambreto"
        assert term.line(10) == "(D) = K\u00e4mmerchen"
        term.send("j")
        term.wait_for("Aldonu novan vorton (5)")
        term.send("\r\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        assert term.line(5) == "     1     3      3"
        term.send("8")
        assert term.wait_exit() == 0

    raw = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), raw=True))
    assert len(raw) == 4
    assert raw[3]["F1"] == b"^cambreto".ljust(40)
    assert raw[3]["F2"] == b"K\x84mmerchen".ljust(40)
    assert (raw[3]["F12"], raw[3]["F21"]) == (b"1", b"1")
    decoded = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), encoding="cp437"))
    assert [(r["F1"], r["F2"]) for r in decoded[:3]] == [(p[0], p[1]) for p in PAIRS]
    assert (decoded[3]["F2"], decoded[3]["F12"], decoded[3]["F21"]) == ("K\u00e4mmerchen", 1, 1)


def test_moved_level_is_seen_by_another_reader(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("5")
        term.wait_for("Direkto (D)-E a")
        term.send("d")
        term.wait_for("de ^stupo     =")
        term.send("1")
        term.wait_for("al ^stupo     =")
        term.send("4")
        term.wait_for(lambda t: MAIN_MENU_END(t) and t.line(8) == "     4     2      1")
        assert term.line(5) == "     1     0      2"
        term.send("8")
        assert term.wait_exit() == 0

    records = list(dbfread.DBF(str(tmp_path / "vortoj.dbf"), encoding="cp437"))
    assert [(r["F1"], r["F12"], r["F21"]) for r in records] == [
        ("hundo", 2, 1), ("kato", 4, 1), ("domo", 4, 4)]


def test_typed_umlaut_finds_its_word_in_either_case(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS + [("domoj", "H\u00e4user", 1, 1)])
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("1")
        term.wait_for("3) Traduku")
        term.send("3")
        term.wait_for("Direkto (D)-E a")
        term.send("d")
        term.wait_for("Enmetu fontvorto (a\u00fa # por fini) D: ")
        term.send("H\u00c4US\r")
        term.wait_for("Presu ian klavon !!!")
        assert term.line(2) == "H\u00e4user"
        assert term.row_colours(2)[:40] == "r" * 40
        assert term.line(3) == "domoj"
        term.send(" ")
        term.wait_for(lambda t: t.line(1) == "Enmetu fontvorto (a\u00fa # por fini) D:")
        term.send("#\r")
        term.wait_for("3) Traduku")
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0


def test_word_longer_than_its_field_is_named_before_the_pair_is_confirmed(tmp_path):
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)  # F1 and F2 hold 40 characters
    word = "sen\u0109esa" * 5 + "ko"  # 42 characters as stored: "^c" takes two
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        term.send("7")
        term.wait_for("Aldonu novan vorton (4)")
        term.send(word + "\r")
        term.wait_for("(D) = ")
        term.send("unaufh\u00f6rlich\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        assert term.line(25) == "ATENTU: la vorto (E) estos tran^cita al 40 signoj."
        term.send("j")
        term.wait_for("Aldonu novan vorton (5)")
        assert term.line(25) == ""
        term.send("\r\r")
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    stored = [r["F1"] for r in dbfread.DBF(str(tmp_path / "vortoj.dbf"), encoding="cp437")][-1]
    assert stored == ("sen^cesa" * 5)[:40]
