"""Word tables as other programs write them in their default encodings, and
what nelvas writes into them: LibreOffice's dBase save and R's write.dbf
and pyshp in UTF-8 (header byte 29 0, no .cpg), ogr2ogr in Windows-1252
(0x57) or, told so, in UTF-8 with its .cpg, python3-dbf in Windows-1252
(0x03). Each table is checked, takes an import, an edit, a pair typed into
the trainer in a pseudo-terminal, and a merge, and afterwards dbfread reads
every word of it in the table's own code page, as every reader then does.
A writer that is not installed skips its cases with one line saying so
(tests/install_test_deps.sh installs them all)."""
import os
import shutil
import subprocess

import dbf
import dbfread
import pytest

from pty_terminal import PtyTerminal, built_program
from tool_helpers import run_tool

NELVAS = built_program("nelvas")
MAIN_MENU_END = lambda t: t.line(22) == "8) FINU"

# The pairs each writer writes. The third widens the fields of the writers
# that size them to their longest value (LibreOffice, R).
PAIRS = [("grando", "die Größe", 1, 1), ("hundo", "der Hund", 2, 1), ("longa vorto", "ein recht langes Wort", 1, 1)]
FIELDS = ("F1", "F2", "F12", "F21")


def csv_of(pairs):
    lines = [",".join(FIELDS)] + [",".join(str(value) for value in pair) for pair in pairs]
    return ("\n".join(lines) + "\n").encode()


def by_libreoffice(path):
    if shutil.which("soffice") is None:
        pytest.skip("LibreOffice (libreoffice-calc-nogui, libreoffice-base-drivers) is not installed")
    source = path.parent / "vortoj.csv"
    source.write_bytes(csv_of(PAIRS))
    profile = path.parent / "lo-profile"
    result = subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless",
                             "--infilter=CSV:44,34,76,1", "--convert-to", "dbf", "--outdir", str(path.parent),
                             str(source)], capture_output=True, timeout=180)
    if not path.exists():
        pytest.fail("LibreOffice wrote no table (is libreoffice-base-drivers installed?): " +
                    result.stdout.decode() + result.stderr.decode())
    source.unlink()
    return "utf-8"


def by_ogr2ogr(path, *options):
    if shutil.which("ogr2ogr") is None:
        pytest.skip("GDAL's ogr2ogr (gdal-bin) is not installed")
    source = path.parent / "vortoj.csv"
    source.write_bytes(csv_of(PAIRS))
    # The column types, as GDAL reads them beside a CSV: the levels are numbers.
    (path.parent / "vortoj.csvt").write_text('"String(40)","String(40)","Integer(1)","Integer(1)"\n')
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", *options, str(path), str(source)], check=True,
                   capture_output=True)
    source.unlink()


def by_ogr2ogr_default(path):
    by_ogr2ogr(path)
    return "cp1252"


def by_ogr2ogr_utf8(path):
    by_ogr2ogr(path, "-lco", "ENCODING=UTF-8")
    assert (path.parent / "vortoj.cpg").read_text().strip() == "UTF-8"
    return "utf-8"


R_WRITE = """
words <- data.frame(F1 = c("grando", "hundo", "longa vorto"),
                    F2 = c("die Gr\\u00f6\\u00dfe", "der Hund", "ein recht langes Wort"),
                    F12 = c(1L, 2L, 1L), F21 = c(1L, 1L, 1L), stringsAsFactors = FALSE)
foreign::write.dbf(words, commandArgs(trailingOnly = TRUE)[1])
"""


def by_r(path):
    if shutil.which("Rscript") is None:
        pytest.skip("R (r-base-core) is not installed")
    if subprocess.run(["Rscript", "-e", "library(foreign)"], capture_output=True).returncode != 0:
        pytest.skip("R's package foreign (r-cran-foreign) is not installed")
    subprocess.run(["Rscript", "-e", R_WRITE, str(path)], check=True, capture_output=True,
                   env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    return "utf-8"


def by_pyshp(path):
    try:
        import shapefile
    except ImportError:
        pytest.skip("pyshp (python3-pyshp) is not installed")
    with open(path, "wb") as out:
        writer = shapefile.Writer(dbf=out)  # UTF-8, its default
        for name, kind, length in (("F1", "C", 40), ("F2", "C", 40), ("F12", "N", 1), ("F21", "N", 1)):
            writer.field(name, kind, length, 0)
        for pair in PAIRS:
            writer.record(*pair)
        writer.close()
    return "utf-8"


def by_python3_dbf(path):
    table = dbf.Table(str(path), "F1 C(40); F2 C(40); F12 N(1,0); F21 N(1,0)", dbf_type="db3", codepage="cp1252")
    table.open(mode=dbf.READ_WRITE)
    for pair in PAIRS:
        table.append(pair)
    table.close()
    return "cp1252"


# Each writer, and how check names the code page of its table.
WRITERS = [
    (by_libreoffice, 0x00, "UTF-8, judged by its words (header byte 29 is 0 and no .cpg file names one)"),
    (by_ogr2ogr_default, 0x57, "Windows-1252, as header byte 29 (the language driver, 0x57) names it"),
    (by_ogr2ogr_utf8, 0x00, 'UTF-8, as the .cpg file beside it says ("UTF-8"; header byte 29 is 0)'),
    (by_r, 0x00, "UTF-8, judged by its words (header byte 29 is 0 and no .cpg file names one)"),
    (by_pyshp, 0x00, "UTF-8, judged by its words (header byte 29 is 0 and no .cpg file names one)"),
    (by_python3_dbf, 0x03, "Windows-1252, as header byte 29 (the language driver, 0x03) names it"),
]
IDS = [w[0].__name__[3:] for w in WRITERS]


def words_read_back(path, encoding):
    """(F1, F2, F12, F21) of every record as dbfread reads them in `encoding`."""
    return [(r["F1"], r["F2"], int(r["F12"]), int(r["F21"])) for r in dbfread.DBF(str(path), encoding=encoding)]


def add_pair_in_the_trainer(directory, esperanto, german):
    with PtyTerminal([NELVAS, "vortoj.dbf"], cwd=directory) as term:
        term.wait_for("Presu ian klavon !!!")
        term.send("x")
        term.wait_for(MAIN_MENU_END)
        # The words are shown as written, in a listing of level 1 E->D.
        term.send("2")
        term.wait_for("Direkto (D)-E a")
        term.send("e")
        term.wait_for("^Stupo : (0..9) =")
        term.send("1")
        term.wait_for(lambda t: any(t.line(row).startswith("die Größe") for row in range(1, 25)))
        term.send("x")
        term.wait_for(MAIN_MENU_END)
        assert term.line(25) == ""
        term.send("7")
        term.wait_for(lambda t: t.line(1).startswith("Aldonu novan vorton (") and t.line(4) == "(E) =")
        number = int(term.line(1).split("(")[1].split(")")[0])
        term.send(esperanto + "\r")
        term.wait_for(lambda t: t.line(5) == "(D) =")
        term.send(german + "\r")
        term.wait_for(lambda t: t.line(13) == "Korekte ?  (Jes/No/Finu) :")
        assert term.line(10) == "(D) = " + german
        # Keys typed ahead are discarded: each waits for its prompt.
        term.send("j")
        term.wait_for(lambda t: t.line(1).startswith(f"Aldonu novan vorton ({number + 1})") and t.line(4) == "(E) =")
        term.send("\r")
        term.wait_for(lambda t: t.line(5) == "(D) =")
        term.send("\r")
        term.wait_for(lambda t: t.line(13) == "Korekte ?  (Jes/No/Finu) :")
        term.send("f")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0


@pytest.mark.parametrize("write, driver, named", WRITERS, ids=IDS)
def test_words_go_in_and_come_out_in_the_writers_own_code_page(tmp_path, write, driver, named):
    path = tmp_path / "vortoj.dbf"
    encoding = write(path)
    assert path.read_bytes()[29] == driver
    assert words_read_back(path, encoding) == list(PAIRS)
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err
    assert f"  code page: {named}" in out.splitlines()
    assert "--mark-cp437" not in out

    code, out, err = run_tool("import", path, "-", stdin="piedo,der Fuß,1,1\n".encode())
    assert (code, err) == (0, ""), out + err
    code, out, err = run_tool("edit", path, "2", "--de", "die Hündin")
    assert (code, err) == (0, ""), out + err
    add_pair_in_the_trainer(tmp_path, "kapo", "die Köpfe")
    expected = [PAIRS[0], ("hundo", "die Hündin", 2, 1), PAIRS[2], ("piedo", "der Fuß", 1, 1),
                ("kapo", "die Köpfe", 1, 1)]
    assert words_read_back(path, encoding) == expected
    assert path.read_bytes()[29] == driver
    code, out, err = run_tool("export", path)
    assert (code, err) == (0, "")
    assert out.splitlines()[1:] == [",".join(str(v) for v in pair) for pair in expected]
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err


@pytest.mark.parametrize("write, driver, named", WRITERS, ids=IDS)
def test_a_merge_keeps_every_word_in_the_writers_code_page(tmp_path, write, driver, named):
    base = tmp_path / "vortoj.dbf"
    encoding = write(base)
    ours, theirs = tmp_path / "ours.dbf", tmp_path / "theirs.dbf"
    for copy in (ours, theirs):
        shutil.copyfile(base, copy)
        if (tmp_path / "vortoj.cpg").exists():
            shutil.copyfile(tmp_path / "vortoj.cpg", tmp_path / (copy.stem + ".cpg"))
    assert run_tool("edit", ours, "1", "--level-de", "5")[0] == 0
    assert run_tool("import", theirs, "-", stdin="piedo,der Fuß,1,1\n".encode())[0] == 0
    code, out, err = run_tool("merge", base, ours, theirs)
    assert code == 0, out + err
    assert words_read_back(ours, encoding) == [("grando", "die Größe", 5, 1)] + PAIRS[1:] + [
        ("piedo", "der Fuß", 1, 1)]


@pytest.mark.parametrize("write, driver, named", [w for w in WRITERS if w[0] is not by_ogr2ogr_utf8],
                         ids=[i for i, w in zip(IDS, WRITERS) if w[0] is not by_ogr2ogr_utf8])
def test_a_letter_the_writers_code_page_cannot_hold_is_refused(tmp_path, write, driver, named):
    path = tmp_path / "vortoj.dbf"
    encoding = write(path)
    before = path.read_bytes()
    code, out, err = run_tool("import", path, "-", stdin="ĉevalo,das Pferd\n".encode())
    if encoding == "utf-8":
        # UTF-8 holds every letter: the Esperanto one is stored as itself.
        assert (code, err) == (0, ""), out + err
        assert words_read_back(path, encoding)[-1] == ("ĉevalo", "das Pferd", 1, 1)
        return
    assert code == 1, out + err
    assert '"ĉ" (U+0109) has no place in Windows-1252, the table\'s code page' in err
    assert path.read_bytes() == before


def test_lower_case_field_names_are_the_word_fields_and_stay_as_they_are(tmp_path):
    """ogr2ogr and R keep the names of a list's header line as they are, f1 to f21."""
    if shutil.which("ogr2ogr") is None:
        pytest.skip("GDAL's ogr2ogr (gdal-bin) is not installed")
    source = tmp_path / "vortoj.csv"
    source.write_bytes(csv_of(PAIRS).replace(b"F1,F2,F12,F21", b"f1,f2,f12,f21"))
    (tmp_path / "vortoj.csvt").write_text('"String(40)","String(40)","Integer(1)","Integer(1)"\n')
    path = tmp_path / "vortoj.dbf"
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", str(path), str(source)], check=True, capture_output=True)
    names = lambda: [field.name for field in dbfread.DBF(str(path)).fields]
    assert names() == ["f1", "f2", "f12", "f21"]
    code, out, err = run_tool("check", path)
    assert (code, err) == (0, ""), out + err
    code, out, err = run_tool("import", path, "-", stdin="piedo,der Fuß,1,1\n".encode())
    assert (code, err) == (0, ""), out + err
    add_pair_in_the_trainer(tmp_path, "kapo", "die Köpfe")
    assert names() == ["f1", "f2", "f12", "f21"]
    assert [(r["f1"], r["f2"]) for r in dbfread.DBF(str(path), encoding="cp1252")][3:] == [
        ("piedo", "der Fuß"), ("kapo", "die Köpfe")]
