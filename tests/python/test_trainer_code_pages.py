"""The real trainer in a pseudo-terminal on tables in other code pages than
its own 437: a table marked 0x57 (Windows-1252, as ogr2ogr and python3-dbf
write it) shows "die Größe" right, takes the typed "die Größe" as right,
and key 7 appends "der Fuß" in Windows-1252, as dbfread reads it back; a
letter that Windows-1252 cannot hold is refused on the add screen with the
reason; a UTF-8 table (byte 29 0, no .cpg, as R and pyshp write it) takes
its pairs in UTF-8; a table whose words hold two encodings is drilled, but
takes no new pair, and says so on row 25 of the main menu."""

import struct

import dbfread

from pty_terminal import PtyTerminal, built_program

NELVAS = built_program("nelvas")
MAIN_MENU_END = lambda t: t.line(22) == "8) FINU"


def table_bytes(pairs, driver, encoding, width=20):
    """The word fields F1, F2 C(width), F12, F21 N(1,0), words in `encoding`,
    header byte 29 `driver`; `pairs` as (Esperanto, German, level, level),
    a word given as bytes stored as it is."""
    fields = [(b"F1", b"C", width), (b"F2", b"C", width), (b"F12", b"N", 1), (b"F21", b"N", 1)]
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack("<BBBBIHH17xB2x", 3, 99, 1, 1, len(pairs), header_length, record_length, driver))
    for name, kind, length in fields:
        out += struct.pack("<11sc4xBB14x", name, kind, length, 0)
    out += b"\r"
    for esperanto, german, level_de, level_ed in pairs:
        out += b" " + b"".join((w if isinstance(w, bytes) else w.encode(encoding)).ljust(width) for w in (esperanto, german))
        out += str(level_de).encode() + str(level_ed).encode()
    return bytes(out + b"\x1a")


def start_at_main_menu(term):
    term.wait_for("Presu ian klavon !!!")
    term.send("x")
    term.wait_for(MAIN_MENU_END)


def add_pair(term, esperanto, german, total):
    term.send("7")
    term.wait_for(f"Aldonu novan vorton ({total}) plus traduko")
    term.send(esperanto + "\r")
    term.wait_for("(D) = ")
    term.send(german + "\r")


def drill_german_to_esperanto_level_1(term, shown_german, typed):
    term.send("1")
    term.wait_for("2) Plurelekta metodo")
    term.send("1")
    term.wait_for("Direkto (D)-E a")
    term.send("e")
    term.wait_for("^Stupo : (0..9) =")
    term.send("1")
    term.wait_for(lambda t: t.line(20) == "?:")
    assert term.line(19) == "E:grando"
    term.send(typed + "\r")


def send_empty_pair(term):
    """Ends the adding with an empty pair, one line at a time: a line typed
    before its prompt reads it may be taken as type-ahead."""
    term.send("\r")
    term.wait_for(lambda t: t.line(5).startswith("(D) =") and t.cursor[1] == 5)
    term.send("\r")
    term.wait_for("Korekte ?  (Jes/No/Finu) :")

def test_windows_1252_table_is_shown_judged_and_added_to_in_its_code_page(tmp_path):
    path = tmp_path / "vortoj.dbf"
    path.write_bytes(table_bytes([("grando", "die Größe", 1, 1)], 0x57, "cp1252"))
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        assert term.line(25) == ""
        drill_german_to_esperanto_level_1(term, "die Größe", "die Größe")
        # A certain match: judged right at once, the drill menu back with the word on level 2.
        term.wait_for(lambda t: t.line(1) == "Demandu" and t.line(15).startswith("1) Normala"))
        assert term.line(5) == "     1     1      0*"
        assert term.line(6) == "     2     0      1"
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        # Key 2 lists level 2 E->D with the word as written.
        term.send("2")
        term.wait_for("Direkto (D)-E a")
        term.send("e")
        term.wait_for("^Stupo : (0..9) =")
        term.send("2")
        term.wait_for(lambda t: any(t.line(r).startswith("die Größe") for r in range(1, 25)))
        term.send("x")
        term.wait_for(MAIN_MENU_END)
        add_pair(term, "piedo", "der Fuß", 2)
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        assert term.line(10) == "(D) = der Fuß"
        term.send("j")
        term.wait_for("Aldonu novan vorton (3)")
        term.send("\u0109evalo\r")
        term.wait_for("(D) = ")
        term.send("das Pferd\r")
        # Windows-1252 has no ĉ: the pair is refused with the reason, not stored as "^c".
        term.wait_for(lambda t: t.line(25).startswith("ATENTU: Windows-1252 ne havas la literon ^c"))
        assert term.line(25) == "ATENTU: Windows-1252 ne havas la literon ^c; la paro ne estos konservita."
        term.send("x")
        # The add screen stays; it is drawn anew, without the reason, for the next pair.
        term.wait_for(lambda t: t.line(25) == "" and t.line(5) == "" and t.cursor[1] == 4)
        send_empty_pair(term)
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0

    records = list(dbfread.DBF(str(path), encoding="cp1252"))
    assert [(r["F1"], r["F2"], r["F12"], r["F21"]) for r in records] == [
        ("grando", "die Größe", 1, 2), ("piedo", "der Fuß", 1, 1)]
    assert path.read_bytes()[29] == 0x57


def test_utf8_table_takes_its_pairs_in_utf8(tmp_path):
    path = tmp_path / "vortoj.dbf"
    path.write_bytes(table_bytes([("grando", "die Größe", 1, 1)], 0x00, "utf-8"))
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        add_pair(term, "\u0109evalo", "das Pferd", 2)
        term.wait_for("Korekte ?  (Jes/No/Finu) :")
        term.send("j")
        term.wait_for("Aldonu novan vorton (3)")
        send_empty_pair(term)
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    records = list(dbfread.DBF(str(path), encoding="utf-8"))
    assert [(r["F1"], r["F2"]) for r in records] == [("grando", "die Größe"), ("ĉevalo", "das Pferd")]


def test_table_of_two_encodings_is_drilled_but_takes_no_pair(tmp_path):
    path = tmp_path / "vortoj.dbf"
    before = table_bytes([("grando", "die Größe", 1, 1), ("piedo", b"der Fu\xe1", 1, 1)], 0x00, "utf-8")
    path.write_bytes(before)
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=tmp_path) as term:
        start_at_main_menu(term)
        notice = "ATENTU: nekonata kodpa^go de la vortoj; nenio aldonebla (nelvas-table check)."
        assert term.line(25) == notice
        term.send("7")
        term.wait_for(lambda t: MAIN_MENU_END(t) and t.line(25) == notice)
        # The menu drawn again looks the same, so nothing shows when it reads its
        # next key; a key sent before then is discarded as type-ahead: send the
        # last key until the trainer ends.
        for _ in range(50):
            term.send("8")
            term.pump(0.1)
            if not term.running():
                break
        assert term.wait_exit() == 0
        assert "Aldonu novan" not in term.output.decode("utf-8", "replace")
    assert path.read_bytes() == before
