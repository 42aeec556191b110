"""nelvas-table on word tables made by other programs, and its own tables
read by other programs without being told the code page.

Each writer (python3-dbf, shapelib's dbfcreate and dbfadd, R's
foreign::write.dbf, pyshp) makes a table of the four word fields holding
two pairs; the tool must export it, append to it, and leave a table that
the writer's kind of reader still reads. A writer that is not installed
skips its cases with one line saying so."""
import os
import shutil
import subprocess

import dbf
import dbfread
import pytest

from tool_helpers import program_form, records_of, run_tool
from word_tables import word_table_bytes, write_dbf_word_table

# Two pairs as stored (code page 437, "^" forms), with their levels.
STORED = [("hundo", "der Hund", 1, 2), ("verda", "grün", 0, 9)]
# The pair that each import appends, and what export gives of all three.
# R sizes each character field to its longest value (F1 5, F2 8 here): the
# pair fits that to the last character ("^sipo" is 5 in the table's form).
APPENDED_LINE = "ŝipo,das Boot,3,4\n".encode()
EXPORTED = ["Esperanto,Deutsch,D->E,E->D", "hundo,der Hund,1,2", "verda,grün,0,9", "ŝipo,das Boot,3,4"]


def made_by_dbf(path):
    write_dbf_word_table(path, STORED)


def made_by_shapelib(path):
    if shutil.which("dbfcreate") is None or shutil.which("dbfadd") is None:
        pytest.skip("shapelib (dbfcreate, dbfadd) is not installed")
    stem = str(path)[:-len(".dbf")]
    subprocess.run(["dbfcreate", stem, "-s", "F1", "40", "-s", "F2", "40", "-n", "F12", "1", "0",
                    "-n", "F21", "1", "0"], check=True)
    # dbfcreate names code page 1252 (0x57), into which no words are imported;
    # the empty table takes the mark of 437 before dbfadd writes 437 bytes.
    assert open(path, "rb").read()[29] == 0x57
    assert run_tool("repair", path, "--mark-cp437")[0] == 0
    for esperanto, german, level_de, level_ed in STORED:
        subprocess.run(["dbfadd", str(path), esperanto.encode("cp437"), german.encode("cp437"),
                        str(level_de), str(level_ed)], check=True)


def pyshp_table(path, pairs):
    try:
        import shapefile
    except ImportError:
        pytest.skip("pyshp (python3-pyshp) is not installed")
    with open(path, "wb") as out:
        writer = shapefile.Writer(dbf=out, encoding="cp437")
        for name, kind, length in (("F1", "C", 40), ("F2", "C", 40), ("F12", "N", 1), ("F21", "N", 1)):
            writer.field(name, kind, length, 0)
        for pair in pairs:
            writer.record(*pair)
        writer.close()


def made_by_pyshp(path):
    pyshp_table(path, STORED)


R_WRITE = """
words <- data.frame(F1 = c("hundo", "verda"), F2 = c("der Hund", "gr\\u00fcn"),
                    F12 = c(1L, 0L), F21 = c(2L, 9L), stringsAsFactors = FALSE)
Encoding(words$F2) <- "UTF-8"
words$F2 <- iconv(words$F2, "UTF-8", "CP437")
foreign::write.dbf(words, commandArgs(trailingOnly = TRUE)[1])
"""


def made_by_r(path):
    if shutil.which("Rscript") is None:
        pytest.skip("R (r-base-core) is not installed")
    if subprocess.run(["Rscript", "-e", "library(foreign)"], capture_output=True).returncode != 0:
        pytest.skip("R's package foreign is not installed")
    subprocess.run(["Rscript", "-e", R_WRITE, str(path)], check=True, capture_output=True)


WRITERS = [made_by_dbf, made_by_shapelib, made_by_pyshp, made_by_r]


def field_words(path):
    """(F1, F2, F12, F21) of every record as dbfread reads them, told cp437."""
    return [(r["F1"], r["F2"], int(r["F12"]), int(r["F21"])) for r in dbfread.DBF(str(path), encoding="cp437")]


@pytest.mark.parametrize("write", WRITERS, ids=lambda w: w.__name__)
def test_table_of_another_writer_exports_and_takes_an_import(write, tmp_path):
    path = tmp_path / "vortoj.dbf"
    write(path)
    assert field_words(path) == STORED
    driver = open(path, "rb").read()[29]
    code, out, err = run_tool("import", path, "-", stdin=APPENDED_LINE)
    assert (code, err) == (0, ""), out + err
    data = open(path, "rb").read()
    assert data[29] == driver, "the import changed the language driver"
    header, length = int.from_bytes(data[8:10], "little"), int.from_bytes(data[10:12], "little")
    assert int.from_bytes(data[4:8], "little") == 3
    assert data[header + 3 * length] == 0x1A, "no end-of-file marker after the appended record"
    assert field_words(path) == STORED + [(program_form("ŝipo").decode("cp437"), "das Boot", 3, 4)]
    code, out, err = run_tool("export", path)
    assert (code, err) == (0, "")
    assert out.splitlines() == EXPORTED
    assert "not a word table" not in run_tool("check", path)[1]


@pytest.mark.parametrize("write", WRITERS, ids=lambda w: w.__name__)
def test_word_longer_than_the_writers_field_is_refused_by_name(write, tmp_path):
    path = tmp_path / "vortoj.dbf"
    write(path)
    before = path.read_bytes()
    german_width = before[32 + 32 + 16]  # F2 is the second field of every writer here
    too_long = "x" * (german_width + 1)
    code, out, err = run_tool("import", path, "-", stdin=f"longa,{too_long}\n".encode())
    assert code == 1, out + err
    assert f"F2 holds {german_width}; not stored" in err
    assert path.read_bytes()[32:] == before[32:]


@pytest.mark.parametrize("make", ["bytes", "pyshp"])
def test_empty_table_without_end_marker_takes_an_import(make, tmp_path):
    path = tmp_path / "malplena.dbf"
    if make == "pyshp":
        pyshp_table(path, [])
    else:
        path.write_bytes(word_table_bytes([], width=40)[:-1])
    assert open(path, "rb").read()[-1] == 0x0D
    code, out, err = run_tool("import", path, "-", stdin=APPENDED_LINE)
    assert (code, err) == (0, ""), out + err
    assert records_of(path) == [(program_form("ŝipo"), b"das Boot", b"3", b"4")]
    assert open(path, "rb").read()[-1] == 0x1A
    assert run_tool("check", path)[0] == 0


def test_new_table_reads_back_in_other_readers_without_naming_its_code_page(tmp_path):
    path = tmp_path / "nova.dbf"
    assert run_tool("new", path)[0] == 0
    assert open(path, "rb").read()[29] == 0x01
    assert run_tool("import", path, "-", stdin="verda,grün,0,9\n".encode())[0] == 0
    assert [(r["F1"], r["F2"]) for r in dbfread.DBF(str(path))] == [("verda", "grün")]
    with dbf.Table(str(path)) as other:
        assert other[0].f2.rstrip() == "grün"


@pytest.mark.parametrize("driver", [0x00, 0x01, 0x1B])
def test_import_keeps_the_language_driver_of_a_table(driver, tmp_path):
    path = tmp_path / "vortoj.dbf"
    data = bytearray(word_table_bytes([("hundo", "der Hund", 1, 2)], width=40))
    data[29] = driver
    path.write_bytes(bytes(data))
    assert run_tool("import", path, "-", stdin=APPENDED_LINE)[0] == 0
    after = open(path, "rb").read()
    assert after[29] == driver
    assert after[12:32] == bytes(data[12:32]), "the import changed reserved header bytes"
