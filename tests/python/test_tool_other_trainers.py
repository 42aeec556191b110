"""Files of other trainers brought in by import: what a file is, judged by
its content and never by its name, and the files made to harm refused with
their reason."""
import io
import sqlite3
import zipfile

import pytest

from tool_helpers import file_state, records_of, run_tool

FILE_ERROR = 3


@pytest.fixture
def table(tmp_path):
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    return path


def zip_bytes(members):
    """A zip archive of (name, bytes) members, deflated as writers do."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def sqlite_bytes(tmp_path):
    path = tmp_path / "bare.sqlite"
    with sqlite3.connect(path) as db:
        db.execute("create table notes (id integer primary key, flds text)")
    return path.read_bytes()


REFUSED = [
    # (what, file name, bytes, the reason the refusal gives)
    ("a zip archive of other things", "vortoj.apkg", lambda t: zip_bytes([("a.txt", b"x")]),
     "the file is a zip archive of something else"),
    ("an archive with a path that climbs out", "vortoj.ods", lambda t: zip_bytes([("../../x.txt", b"x")]),
     "holds a path that climbs out of it (../../x.txt)"),
    ("an absolute path", "vortoj.apkg", lambda t: zip_bytes([("/etc/passwd", b"x")]),
     "holds a path that climbs out of it (/etc/passwd)"),
    ("a zip archive cut short", "vortoj.apkg", lambda t: zip_bytes([("collection.anki2", b"x" * 100)])[:60],
     "has no directory at its end"),
    ("a bare SQLite database", "vortoj.csv", sqlite_bytes, "an Anki collection is imported in its package"),
    ("XML of another kind", "vortoj.kvtml", lambda t: b'<?xml version="1.0"?>\n<html><p>x</p></html>\n',
     "XML of another kind than a KVTML vocabulary"),
]


@pytest.mark.parametrize("what,name,make,reason", REFUSED, ids=[case[0] for case in REFUSED])
def test_a_file_that_is_no_word_list_is_refused_with_what_it_is(tmp_path, table, what, name, make, reason):
    path = tmp_path / name
    path.write_bytes(make(tmp_path))
    before = file_state(table)
    code, out, err = run_tool("import", table, path)
    assert code == FILE_ERROR, what
    assert out == ""
    assert err.startswith(f"nelvas-table: nothing imported: {path}: "), err
    assert reason in err, err
    assert len(err.splitlines()) == 1, err
    assert file_state(table) == before


def test_a_word_list_named_like_a_package_is_read_as_the_list_it_is(tmp_path, table):
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(b"hundo,Hund\nkato,Katze\n")
    code, out, err = run_tool("import", table, path)
    assert (code, err) == (0, "")
    assert [r[:2] for r in records_of(table)] == [(b"hundo", b"Hund"), (b"kato", b"Katze")]


def test_a_zip_archive_on_standard_input_is_judged_alike(table):
    code, _, err = run_tool("import", table, "-", stdin=zip_bytes([("a.txt", b"x")]))
    assert code == FILE_ERROR
    assert "standard input: the file is a zip archive of something else" in err
