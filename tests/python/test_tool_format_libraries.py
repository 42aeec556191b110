"""The readers of other programs' formats (zlib, expat, SQLite, zstd) that
nelvas-table loads only when a command meets such a file. Each is made
unloadable by an empty file of its soname on LD_LIBRARY_PATH, which the
dynamic loader tries first: the commands that need it refuse, naming the
library and its Debian package, and change nothing; every other command
runs as before, since none of them loads it."""
import os

import pytest

from test_tool_other_trainers import (BASIC, apkg_bytes, collection_bytes, kvtml_bytes, ods_bytes)
from tool_helpers import file_state, records_of, run_tool

FILE_ERROR = 3
LIBRARIES = {"libz.so.1": "zlib1g", "libexpat.so.1": "libexpat1", "libsqlite3.so.0": "libsqlite3-0",
             "libzstd.so.1": "libzstd1"}
HUND = [(("hundo", ""), ("der Hund", ""))]
ODS_ROW = ("<table:table><table:table-row><table:table-cell><text:p>hundo</text:p></table:table-cell>"
           "<table:table-cell><text:p>der Hund</text:p></table:table-cell></table:table-row></table:table>")

NEEDS = [
    # (soname missing, the file name, its bytes from tmp_path)
    ("libexpat.so.1", "vortoj.kvtml", lambda t: kvtml_bytes([("Esperanto", "eo"), ("Deutsch", "de")], HUND)),
    ("libz.so.1", "vortoj.ods", lambda t: ods_bytes(ODS_ROW)),
    ("libexpat.so.1", "vortoj.ods", lambda t: ods_bytes(ODS_ROW)),
    ("libz.so.1", "vortoj.apkg", lambda t: apkg_bytes(collection_bytes(t, [(BASIC, ["hundo", "der Hund"])]))),
    ("libsqlite3.so.0", "vortoj.apkg",
     lambda t: apkg_bytes(collection_bytes(t, [(BASIC, ["hundo", "der Hund"])]))),
    ("libzstd.so.1", "vortoj.apkg", lambda t: apkg_bytes(collection_bytes(t, [(BASIC, ["hundo", "der Hund"])]),
                                                         layout="collection.anki21b")),
]


def without(tmp_path, sonames):
    """An environment in which the libraries `sonames` cannot be loaded."""
    broken = tmp_path / "unloadable"
    broken.mkdir(exist_ok=True)
    for soname in sonames:
        (broken / soname).write_bytes(b"")
    return dict(os.environ, LD_LIBRARY_PATH=str(broken))


@pytest.fixture
def table(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)  # the review log an import writes goes beside its files
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    return path


@pytest.mark.parametrize("soname,name,make", NEEDS, ids=[f"{case[1]} without {case[0]}" for case in NEEDS])
def test_an_import_that_needs_a_missing_library_names_its_package_and_changes_nothing(tmp_path, table, soname,
                                                                                       name, make):
    path = tmp_path / name
    path.write_bytes(make(tmp_path))
    before = file_state(table)
    code, out, err = run_tool("import", table, path, env=without(tmp_path, [soname]))
    assert (code, out) == (FILE_ERROR, ""), err
    assert f"the library {soname} cannot be loaded" in err and f"install the Debian package {LIBRARIES[soname]}" in err
    assert file_state(table) == before
    assert not (tmp_path / "nelvas-reviews.tsv").exists()
    code, out, err = run_tool("import", table, path)
    assert (code, err) == (0, ""), err
    assert [record[:2] for record in records_of(table)] == [(b"hundo", b"der Hund")]


def test_the_commands_that_read_no_such_file_run_without_any_of_them(tmp_path, table):
    environment = without(tmp_path, LIBRARIES)
    listing = tmp_path / "vortoj.tsv"
    listing.write_text("hundo\tder Hund\nkato\tdie Katze\n")
    code, _, err = run_tool("import", table, listing, env=environment)
    assert (code, err) == (0, ""), err
    for command in (["check", table], ["export", table], ["export", table, "--kvtml"], ["stats", table]):
        code, out, err = run_tool(*command, env=environment)
        assert (code, err) == (0, ""), (command, err)
    code, vocabulary, _ = run_tool("export", table, "--kvtml", env=environment)
    assert "<text>der Hund</text>" in vocabulary
