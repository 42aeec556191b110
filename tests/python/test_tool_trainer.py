"""Tables that nelvas-table made, opened by the trainer end to end in a
pseudo-terminal: the trainer counts their words and leaves them sound."""
import os
import shutil


from pty_terminal import PtyTerminal, built_program
from tool_helpers import BUILD, file_state, run_tool


def statistics_rows(term):
    """The ten level rows of the statistics table: (level, D->E, E->D)."""
    rows = {}
    for row in range(1, term.rows + 1):
        parts = term.line(row).replace("*", " ").split()
        if len(parts) == 3 and all(p.isdigit() for p in parts) and len(rows) == int(parts[0]):
            rows[int(parts[0])] = (int(parts[1]), int(parts[2]))
    assert sorted(rows) == list(range(10)), term.dump()
    return rows


def run_trainer_to_menu_and_back(table, cwd):
    """Starts the trainer on `table`, passes the greeting, reads the main
    menu's statistics, and leaves with key 8."""
    with PtyTerminal([built_program("nelvas"), table], cwd=cwd) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send(b" ")
        term.wait_for("8) FINU")
        counts = statistics_rows(term)
        term.send(b"8")
        assert term.wait_exit() == 0
    return counts


def test_trainer_opens_a_new_empty_table(tmp_path):
    assert run_tool("new", tmp_path / "vortoj")[0] == 0
    before = file_state(tmp_path / "vortoj.dbf")
    counts = run_trainer_to_menu_and_back("vortoj", tmp_path)
    assert counts == {level: (0, 0) for level in range(10)}
    assert (tmp_path / "nelvas.log").read_bytes() == b"vortoj=0\r\nvortoj=0\r\n"
    assert file_state(tmp_path / "vortoj.dbf") == before, "the trainer changed a table it only read"


def test_trainer_counts_the_levels_of_an_imported_list(tmp_path):
    table = tmp_path / "vortoj.dbf"
    run_tool("new", table)
    listing = "hundo,der Hund\nkato,die Katze\nĉevalo,das Pferd,3,0\nŝipo,das Schiff,9,9\n".encode()
    assert run_tool("import", table, "-", stdin=listing)[0] == 0
    counts = run_trainer_to_menu_and_back("vortoj.dbf", tmp_path)
    assert counts[1] == (2, 2)
    assert counts[3] == (1, 0) and counts[0] == (0, 1)
    assert counts[9] == (1, 1)
    assert run_tool("check", table)[0] == 0


def test_trainer_opens_a_working_copy_of_the_sample(tmp_path):
    shutil.copy(os.path.join(BUILD, "examples", "vortaro.dbf"), tmp_path)
    pairs = len(run_tool("export", tmp_path / "vortaro.dbf")[1].splitlines()) - 1
    assert pairs >= 500
    counts = run_trainer_to_menu_and_back("vortaro.dbf", tmp_path)
    assert counts[0] == (pairs, pairs)
    assert all(counts[level] == (0, 0) for level in range(1, 10))


def test_imported_word_drilled_in_the_trainer_exports_with_its_new_level(tmp_path):
    table = tmp_path / "vortoj.dbf"
    run_tool("new", table)
    run_tool("import", table, "-", stdin="hundo,der Hund,0,0\nĉevalo,das Pferd\n".encode())
    with PtyTerminal([built_program("nelvas"), "vortoj.dbf"], cwd=tmp_path) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send(b" ")
        term.wait_for("8) FINU")
        term.send(b"1")
        term.wait_for("2) Plurelekta metodo")
        term.send(b"1")
        term.wait_for("Direkto (D)-E a")
        term.send(b"d")
        term.wait_for("^Stupo : (0..9) =")
        term.send(b"1")
        term.wait_for("?:")
        assert "D:das Pferd" in "\n".join(term.display), term.dump()
        term.send("ĉevalo\r".encode())  # typed with the real letter
        term.wait_for("1) Normala metodo")
        term.send(b"4")
        term.wait_for("8) FINU")
        term.send(b"8")
        assert term.wait_exit() == 0
    code, out, _ = run_tool("export", table)
    assert code == 0
    assert out.splitlines()[1:] == ["hundo,der Hund,0,0", "ĉevalo,das Pferd,2,1"]
