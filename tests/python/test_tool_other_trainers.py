"""Files of other trainers brought in by import: what a file is, judged by
its content and never by its name, and the files made to harm refused with
their reason."""
import glob
import io
import os
import resource
import sqlite3
import subprocess
import zipfile

import pytest

from tool_helpers import BUILD, file_state, program_form, records_of, run_tool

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


# --- KVTML vocabularies of Parley and KWordQuiz ---------------------------

KWORDQUIZ_EXAMPLES = "/usr/share/kwordquiz/examples"
KVTML_PROBE = os.path.join(BUILD, "tests", "kvtml_reader_probe")


def probe_kvtml(path):
    """What Debian's libkeduvocdocument reads in a KVTML file: the identifiers
    as (name, locale) and the entries as lists of (text, grade, count, errors, date)."""
    result = subprocess.run([KVTML_PROBE, str(path)], capture_output=True, timeout=60,
                            env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen"))
    assert result.returncode == 0, result.stdout + result.stderr
    identifiers, entries = [], []
    for line in result.stdout.decode("utf-8").splitlines():
        if line.startswith("identifier "):
            identifiers.append(tuple(line.split(" ", 2)[2].rsplit(" ", 1)))
        elif line.startswith("entry"):
            entries.append([tuple(t.split("|")) for t in line.split("\t")[1:]])
    return identifiers, entries


def kvtml_bytes(identifiers, entries, extra=""):
    """A KVTML 2 file: identifiers as (name, locale); entries as lists of
    (text, grade element or "") per identifier, in order."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE kvtml PUBLIC "kvtml2.dtd" "http://edu.kde.org/kvtml/kvtml2.dtd">',
             '<kvtml version="2.0">', "<identifiers>"]
    for k, (name, locale) in enumerate(identifiers):
        lines.append(f'<identifier id="{k}"><name>{name}</name><locale>{locale}</locale></identifier>')
    lines.append("</identifiers><entries>")
    for n, entry in enumerate(entries):
        lines.append(f'<entry id="{n}">')
        for k, (text, grade) in enumerate(entry):
            lines.append(f'<translation id="{k}"><text>{text}</text>{grade}</translation>')
        lines.append("</entry>")
    lines.append("</entries>" + extra + "</kvtml>")
    return "\n".join(lines).encode("utf-8")


def grade(current, count=3, errors=1, date="2024-03-01T10:00:00", fromid=None):
    attribute = f' fromid="{fromid}"' if fromid is not None else ""
    return (f"<grade{attribute}><pregrade>0</pregrade><currentgrade>{current}</currentgrade><count>{count}</count>"
            f"<errorcount>{errors}</errorcount><date>{date}</date></grade>")


@pytest.mark.parametrize("example", sorted(glob.glob(os.path.join(KWORDQUIZ_EXAMPLES, "*.kvtml"))) or ["missing"])
def test_kwordquizs_examples_come_in_as_debians_reader_reads_them(tmp_path, table, example):
    assert example != "missing", "kwordquiz's examples are not installed (tests/install_test_deps.sh installs them)"
    _, entries = probe_kvtml(example)
    code, out, err = run_tool("import", table, example, "--columns", "eo,de")
    assert code == 0, err
    expected = sorted((program_form(e[0][0]), program_form(e[1][0])) for e in entries if e[0][0] or e[1][0])
    assert sorted(r[:2] for r in records_of(table)) == expected
    assert f"{len(expected)} pairs stored, 0 lines not stored" in out


def test_kwordquizs_example_without_columns_names_its_languages(table):
    code, out, err = run_tool("import", table, os.path.join(KWORDQUIZ_EXAMPLES, "example.kvtml"))
    assert code == FILE_ERROR and out == ""
    assert "the vocabulary's languages are English and German, not Esperanto and German by their names" in err
    assert "--columns de,eo" in err


GRADED = [
    # (what, identifiers, the grade elements of the Esperanto and the German translation, F12, F21)
    ("grades of one translation each", [("Esperanto", "eo"), ("German", "de")], (grade(3), grade(7)), b"3", b"7"),
    ("German first, by locale with its country", [("Germana", "de_AT"), ("Vortoj", "EPO")],
     (grade(5), grade(2)), b"5", b"2"),
    ("no grade: the starting level", [("Esperanto", "eo"), ("Deutsch", "de")], ("", grade(0)), b"1", b"0"),
    ("grades per direction of older files", [("Esperanto", "eo"), ("English", "en"), ("German", "de")],
     (grade(6, fromid=1) + grade(4, fromid=2), grade(2, fromid=0)), b"4", b"2"),
    ("a grade from a language not imported", [("Esperanto", "eo"), ("English", "en"), ("German", "de")],
     (grade(6, fromid=1), ""), b"1", b"1"),
]


@pytest.mark.parametrize("what,identifiers,grades,f12,f21", GRADED, ids=[case[0] for case in GRADED])
def test_a_translations_grade_is_the_level_of_asking_for_it(tmp_path, table, what, identifiers, grades, f12, f21):
    words = {"eo": "hundo", "de": "Hund", "en": "dog"}
    entry = []
    for name, locale in identifiers:
        key = "eo" if locale.lower() in ("eo", "epo") else "de" if locale.lower().startswith("de") else "en"
        entry.append((words[key], grades[0] if key == "eo" else grades[1] if key == "de" else ""))
    path = tmp_path / "vortoj.kvtml"
    path.write_bytes(kvtml_bytes(identifiers, [entry]))
    code, _, err = run_tool("import", table, path)
    assert (code, err) == (0, ""), what
    assert records_of(table) == [(b"hundo", b"Hund", f12, f21)], what


def test_lessons_comments_and_images_are_passed_over_with_a_count(tmp_path, table):
    entries = [[("hundo<comment>besto</comment><image>hundo.png</image>", ""), ("Hund", "")],
               [("kato", ""), ("Katze<comment>Tier</comment>", "")]]
    lessons = ("<lessons><container><name>Bestoj</name><entry id=\"0\"/>"
               "<container><name>Hejmaj</name><entry id=\"1\"/></container></container></lessons>")
    path = tmp_path / "bestoj.kvtml"
    path.write_bytes(kvtml_bytes([("Esperanto", "eo"), ("German", "de")], entries, lessons)
                     .replace(b"<text>hundo<comment>", b"<text>hundo</text><comment>")
                     .replace(b"</image></text>", b"</image>")
                     .replace(b"<text>Katze<comment>", b"<text>Katze</text><comment>")
                     .replace(b"Tier</comment></text>", b"Tier</comment>"))
    code, out, err = run_tool("import", table, path)
    assert code == 0, err
    assert err == (f"{path}: 2 lessons, 2 comments and 1 image or sound of the vocabulary passed over: "
                   "the words and their grades are imported\n")
    assert [r[:2] for r in records_of(table)] == [(b"hundo", b"Hund"), (b"kato", b"Katze")]


BILLION_LAUGHS = (b'<?xml version="1.0"?>\n<!DOCTYPE kvtml [\n<!ENTITY a "haha">\n'
                  + b"".join(b'<!ENTITY %c "%s">\n' % (ord("b") + k, (b"&%c;" % (ord("a") + k)) * 10)
                             for k in range(9))
                  + b"]>\n<kvtml><entries><entry><translation id=\"0\"><text>&j;</text></translation>"
                  + b"</entry></entries></kvtml>\n")
HOSTILE_XML = [
    ("entities that expand (billion laughs)", BILLION_LAUGHS, "it declares the entity a"),
    ("an entity that refers outside", b'<?xml version="1.0"?>\n<!DOCTYPE kvtml [<!ENTITY x SYSTEM '
     b'"file:///etc/passwd">]>\n<kvtml><entries><entry><translation id="0"><text>&x;</text></translation>'
     b"</entry></entries></kvtml>", "it declares the entity x, which refers outside it to file:///etc/passwd"),
    ("elements nested without end", b"<?xml version=\"1.0\"?>\n<kvtml>" + b"<a>" * 100000 + b"</a>" * 100000
     + b"</kvtml>", "its elements nest more than 256 deep"),
    ("XML cut short", kvtml_bytes([("Esperanto", "eo"), ("German", "de")], [[("hundo", ""), ("Hund", "")]])[:-30],
     "it is not well-formed XML"),
]


@pytest.mark.parametrize("what,data,reason", HOSTILE_XML, ids=[case[0] for case in HOSTILE_XML])
def test_a_vocabulary_made_to_harm_is_refused_within_bounds(tmp_path, table, what, data, reason):
    path = tmp_path / "vortoj.kvtml"
    path.write_bytes(data)
    before = file_state(table)
    limit = 1 << 30

    def bounded():
        # AddressSanitizer reserves terabytes of shadow memory at start, which no
        # address-space limit admits; there the time limit alone bounds the run.
        if os.environ.get("NELVAS_SANITIZED") != "1":
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CPU, (10, 10))
    code, out, err = run_tool("import", table, path, preexec_fn=bounded)
    assert (code, out) == (FILE_ERROR, ""), what
    assert f"nothing imported: {path}: the KVTML vocabulary cannot be read: {reason}" in err, err
    assert file_state(table) == before
