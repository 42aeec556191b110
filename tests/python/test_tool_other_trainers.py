"""Files of other trainers brought in by import: what a file is, judged by
its content and never by its name, and the files made to harm refused with
their reason."""
import glob
import json
import io
import os
import resource
import sqlite3
import subprocess
import zipfile

import pytest

from tool_helpers import BUILD, file_state, program_form, records_of, run_tool
from word_tables import word_table_bytes

FILE_ERROR = 3


SANITIZED = os.environ.get("NELVAS_SANITIZED") == "1"


def bounded_run():
    """Limits the run of the tool: a file made to harm is refused within 1 GB and 10 seconds
    (under the sanitizers, which reserve terabytes of address space and run many times slower,
    within a minute)."""
    if not SANITIZED:
        limit = 1 << 30
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    seconds = 60 if SANITIZED else 10
    resource.setrlimit(resource.RLIMIT_CPU, (seconds, seconds))


@pytest.fixture(autouse=True)
def in_scratch_directory(tmp_path, monkeypatch):
    """The tool runs where the test's files are: the review log it writes beside them."""
    monkeypatch.chdir(tmp_path)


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
    code, out, err = run_tool("import", table, path, preexec_fn=bounded_run)
    assert (code, out) == (FILE_ERROR, ""), what
    assert f"nothing imported: {path}: the KVTML vocabulary cannot be read: {reason}" in err, err
    assert file_state(table) == before


@pytest.mark.parametrize("depth,refused", [(256, False), (257, True)], ids=["at the bound", "one deeper"])
def test_elements_nested_to_the_bound_are_read_and_one_deeper_refused(tmp_path, table, depth, refused):
    """kvtml is the first element; the rest of the depth is elements the reader passes over."""
    nested = "<a>" * (depth - 1) + "</a>" * (depth - 1)
    path = tmp_path / "vortoj.kvtml"
    path.write_bytes(kvtml_bytes([("Esperanto", "eo"), ("German", "de")], [[("hundo", ""), ("Hund", "")]], nested))
    code, out, err = run_tool("import", table, path)
    if refused:
        assert code == FILE_ERROR and "its elements nest more than 256 deep" in err, err
    else:
        assert code == 0, err
        assert [r[:2] for r in records_of(table)] == [(b"hundo", b"Hund")]


# --- Spreadsheets: OpenDocument (.ods) and Office Open XML (.xlsx) --------

SHEET_LISTS = {
    # name: the CSV that LibreOffice turns into a sheet
    "named": "Deutsch,Esperanto,Notiz\nder Hund,hundo,Tier\ndie Katze,kato,\n"
             "zu lang " + "x" * 50 + ",longa,\nGl\u00fcck,\u0109evalo,\n",
    "levels": "\u015dipo,Schiff,3,7\nsxipo,Schiff2,1,2\n,,,\nmano,Hand,,\n",
}


@pytest.fixture(scope="module")
def sheets(tmp_path_factory):
    """Each of SHEET_LISTS as a CSV and as the .ods and .xlsx LibreOffice writes of it."""
    folder = tmp_path_factory.mktemp("sheets")
    for name, text in SHEET_LISTS.items():
        (folder / f"{name}.csv").write_text(text, encoding="utf-8")
    csvs = [str(folder / f"{name}.csv") for name in SHEET_LISTS]
    for kind in ("ods", "xlsx"):
        result = subprocess.run(["soffice", "--headless", "--infilter=CSV:44,34,76", "--convert-to", kind,
                                 "--outdir", str(folder), *csvs],
                                capture_output=True, timeout=240, env=dict(os.environ, HOME=str(folder)))
        assert result.returncode == 0, result.stderr
    return folder


@pytest.mark.parametrize("kind", ["ods", "xlsx"])
@pytest.mark.parametrize("name", sorted(SHEET_LISTS))
def test_a_sheet_comes_in_as_its_csv_does(tmp_path, sheets, kind, name):
    tables = {}
    reports = {}
    for source in ("csv", kind):
        table = tmp_path / f"{source}.dbf"
        assert run_tool("new", table)[0] == 0
        list_path = sheets / f"{name}.{source}"
        # "sxipo" is stored as written, with the x-system's hint, from both.
        code, out, err = run_tool("import", table, list_path, "--as-written")
        tables[source] = (code, records_of(table))
        # The x-system hint names the whole command, the table among it.
        reports[source] = (out.replace(str(table), "T"), err.replace(str(list_path), "L").replace(str(table), "T"))
    assert tables[kind] == tables["csv"]
    assert reports[kind] == reports["csv"]
    assert tables[kind][1], "the sheet gave no pairs"


def ods_bytes(content):
    """An OpenDocument spreadsheet whose content.xml holds the sheets `content`."""
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content '
           'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">'
           f"<office:body><office:spreadsheet>{content}</office:spreadsheet></office:body>"
           "</office:document-content>")
    return zip_bytes([("mimetype", b"application/vnd.oasis.opendocument.spreadsheet"),
                      ("content.xml", xml.encode("utf-8"))])


def xlsx_bytes(rows_xml, shared=""):
    workbook = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
                '<sheet name="Vortoj" sheetId="1" r:id="rId7"/><sheet name="Alia" sheetId="2" r:id="rId8"/>'
                "</sheets></workbook>")
    relations = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId8" Type="worksheet" Target="worksheets/other.xml"/>'
                 '<Relationship Id="rId7" Type="worksheet" Target="/xl/worksheets/words.xml"/></Relationships>')
    sheet = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             f"<sheetData>{rows_xml}</sheetData></worksheet>")
    other = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             '<row r="1"><c r="A1" t="inlineStr"><is><t>alia</t></is></c><c r="B1" t="inlineStr"><is><t>anders</t>'
             "</is></c></row></sheetData></worksheet>")
    members = [("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", relations),
               ("xl/worksheets/words.xml", sheet), ("xl/worksheets/other.xml", other)]
    if shared:
        members.append(("xl/sharedStrings.xml", '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/'
                        f'main">{shared}</sst>'))
    return zip_bytes([(name, text.encode("utf-8")) for name, text in members])


HAND_MADE_SHEETS = [
    ("ods: repeated rows and cells, spaces, a comment, a second sheet", "v.ods", ods_bytes(
        '<table:table table:name="Vortoj">'
        '<table:table-row><table:table-cell><text:p>du<text:s text:c="2"/>vortoj</text:p>'
        "<office:annotation><text:p>noto</text:p></office:annotation></table:table-cell>"
        "<table:table-cell><text:p>zwei <text:span>W\u00f6rter</text:span></text:p></table:table-cell>"
        '<table:table-cell table:number-columns-repeated="1000"/></table:table-row>'
        '<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="string">'
        "<text:p>sama</text:p></table:table-cell><table:table-cell><text:p>gleich</text:p></table:table-cell>"
        '<table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>'
        "</table:table-row>"
        '<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated='
        '"1024"/></table:table-row></table:table>'
        '<table:table table:name="Alia"><table:table-row><table:table-cell><text:p>alia</text:p>'
        "</table:table-cell><table:table-cell><text:p>anders</text:p></table:table-cell></table:table-row>"
        "</table:table>"),
     [(b"du  vortoj", b"zwei W\x94rter", b"1", b"1"), (b"sama", b"gleich", b"4", b"1"),
      (b"sama", b"gleich", b"4", b"1")], 0),
    ("xlsx: shared strings with runs, inline strings, numbers, a second sheet", "v.xlsx", xlsx_bytes(
        '<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>'
        '<row r="3"><c r="B3" t="inlineStr"><is><t>Katze</t></is></c><c r="A3" t="inlineStr"><is><r><t>ka</t></r>'
        '<r><t>to</t></r></is></c><c r="C3"><v>5</v></c><c r="D3" t="n"><v>2</v></c></row>',
        "<si><t>Hund</t></si><si><r><t>hun</t></r><r><t>do</t></r><rPh><t>HUNDO</t></rPh></si>"),
     [(b"hundo", b"Hund", b"1", b"1"), (b"kato", b"Katze", b"5", b"2")], 0),
]


@pytest.mark.parametrize("what,name,data,records,lines_not_stored", HAND_MADE_SHEETS,
                         ids=[case[0] for case in HAND_MADE_SHEETS])
def test_the_first_sheet_of_a_hand_made_file_is_read(tmp_path, table, what, name, data, records,
                                                     lines_not_stored):
    path = tmp_path / name
    path.write_bytes(data)
    code, out, err = run_tool("import", table, path)
    assert records_of(table) == records, (what, err)
    assert f"{len(records)} pairs stored, {lines_not_stored} line" in out, out


def test_a_sheet_that_repeats_a_long_text_without_end_is_refused(tmp_path, table):
    cell = "<table:table-cell table:number-columns-repeated=\"16384\"><text:p>" + "x" * 1000 + "</text:p>"
    path = tmp_path / "vortoj.ods"
    path.write_bytes(ods_bytes(f'<table:table><table:table-row table:number-rows-repeated="1048576">{cell}'
                               "</table:table-cell></table:table-row></table:table>"))
    before = file_state(table)
    code, out, err = run_tool("import", table, path, preexec_fn=bounded_run)
    assert (code, out) == (FILE_ERROR, "")
    assert "the spreadsheet cannot be read: its first sheet holds more than 256 MB of text" in err
    assert file_state(table) == before


def test_a_zip_bomb_is_refused_without_inflating_it(tmp_path, table):
    # content.xml says it is 2 KB but inflates to 200 MB of blanks.
    data = bytearray(ods_bytes("<table:table/>" + " " * (200 << 20)))
    for signature, at in ((b"PK\x01\x02", 24), (b"PK\x03\x04", 22)):
        position = data.rfind(signature)
        data[position + at:position + at + 4] = (2048).to_bytes(4, "little")
    path = tmp_path / "vortoj.ods"
    path.write_bytes(bytes(data))
    code, out, err = run_tool("import", table, path, preexec_fn=bounded_run)
    assert (code, out) == (FILE_ERROR, "")
    assert "the member content.xml of the zip archive: it inflates to more bytes than the archive's directory says" in err


# --- Anki packages ---------------------------------------------------------

NPM_MODULES = os.path.join(BUILD, "npm", "node_modules")
BASIC = 1000           # the note type id of "Basic", Front and Back
NAMED = 2000           # a note type whose fields say their languages, German first
ONE_FIELD = 3000       # a note type of a single field
THREE_FIELDS = 4000    # a note type of three fields
NOTE_TYPES = {BASIC: ["Front", "Back"], NAMED: ["Deutsch", "Esperanto"], ONE_FIELD: ["Text"],
              THREE_FIELDS: ["Bild", "Vorto", "Wort"]}
DAY_MS = 86400 * 1000
START_MS = 1700000000 * 1000


def collection_bytes(tmp_path, notes, reviews=(), newer=False):
    """An Anki collection: notes as (note type, fields); each note has the
    cards of its note type's first two sides; reviews as (note number, card
    ord, ease). Newer collections keep their note types' fields in a table,
    older ones in the JSON of col.models."""
    path = tmp_path / f"collection-{len(list(tmp_path.iterdir()))}.db"
    db = sqlite3.connect(path)
    db.executescript("""
        create table col (id integer primary key, crt integer, mod integer, scm integer, ver integer, dty integer,
                          usn integer, ls integer, conf text, models text, decks text, dconf text, tags text);
        create table notes (id integer primary key, guid text, mid integer, mod integer, usn integer, tags text,
                            flds text, sfld integer, csum integer, flags integer, data text);
        create table cards (id integer primary key, nid integer, did integer, ord integer, mod integer, usn integer,
                            type integer, queue integer, due integer, ivl integer, factor integer, reps integer,
                            lapses integer, left integer, odue integer, odid integer, flags integer, data text);
        create table revlog (id integer primary key, cid integer, usn integer, ease integer, ivl integer,
                             lastIvl integer, factor integer, time integer, type integer);
    """)
    models = {str(mid): {"id": mid, "name": f"type {mid}", "flds": [{"name": n, "ord": k} for k, n in
                                                                       enumerate(names)]}
              for mid, names in NOTE_TYPES.items()}
    db.execute("insert into col values (1, 0, 0, 0, 11, 0, 0, 0, '{}', ?, '{}', '{}', '{}')",
               (json.dumps({} if newer else models),))
    if newer:
        db.execute("create table fields (ntid integer not null, ord integer not null, name text not null, "
                   "config blob not null, primary key (ntid, ord))")
        for mid, names in NOTE_TYPES.items():
            for k, name in reversed(list(enumerate(names))):
                db.execute("insert into fields values (?, ?, ?, x'')", (mid, k, name))
    for n, (mid, fields) in enumerate(notes):
        db.execute("insert into notes values (?, ?, ?, 0, 0, '', ?, 0, 0, 0, '')",
                   (START_MS + n, f"g{n}", mid, "\x1f".join(fields)))
        for ord_ in range(min(2, len(fields))):
            db.execute("insert into cards values (?, ?, 1, ?, 0, 0, 2, 2, 0, 1, 2500, 0, 0, 0, 0, 0, 0, '')",
                       (START_MS + 10 * n + ord_, START_MS + n, ord_))
    for k, (n, ord_, ease) in enumerate(reviews):
        db.execute("insert into revlog values (?, ?, 0, ?, 1, 0, 2500, 5000, 1)",
                   (START_MS + DAY_MS * (k + 1), START_MS + 10 * n + ord_, ease))
    db.commit()
    db.close()
    return path.read_bytes()


def apkg_bytes(collection, layout="collection.anki2", stub=None):
    """A package of `collection` as `layout`; collection.anki21b is zstd-compressed."""
    members = [("media", b"{}")]
    if layout == "collection.anki21b":
        compressed = subprocess.run(["zstd", "-q", "-c"], input=collection, capture_output=True, check=True).stdout
        members.append((layout, compressed))
    else:
        members.append((layout, collection))
    if stub is not None:
        members.append(("collection.anki2", stub))
    return zip_bytes(members)


def import_package(tmp_path, table, data, *options):
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(data)
    return run_tool("import", table, path, *options)


def test_a_package_that_npms_anki_apkg_export_writes_comes_in_plain(tmp_path, table):
    assert os.path.isdir(NPM_MODULES + "/anki-apkg-export"), "npm's anki-apkg-export is not installed in the build"
    script = tmp_path / "write.js"
    script.write_text(
        "const fs = require('fs');\n"
        f"const AnkiExport = require({json.dumps(os.path.abspath(NPM_MODULES))} + '/anki-apkg-export').default;\n"
        "const apkg = new AnkiExport('vortoj');\n"
        "apkg.addMedia('hundo.png', Buffer.from('png'));\n"
        "apkg.addCard('hundo <img src=\"hundo.png\" />', 'der Hund');\n"
        "apkg.addCard('<b>kato</b>', 'die Katze<br>der Kater', { tags: ['bestoj'] });\n"
        "apkg.addCard('bier&nbsp;&amp;&nbsp;vino', 'Bier &amp; Wein');\n"
        "apkg.save().then(zip => fs.writeFileSync(process.argv[2], zip, 'binary'));\n")
    package = tmp_path / "npm.apkg"
    subprocess.run(["node", str(script), str(package)], check=True, capture_output=True, timeout=60)
    code, out, err = run_tool("import", table, package)
    assert (code, err) == (0, "")
    assert [r[:2] for r in records_of(table)] == [(b"hundo", b"der Hund"), (b"kato", b"die Katze; der Kater"),
                                                  (b"bier & vino", b"Bier & Wein")]


HISTORIES = [
    # (what, notes, reviews as (note, card ord, ease), options, records)
    ("Front and Back: card 1 asks German, card 2 Esperanto",
     [(BASIC, ["hundo", "der Hund"])], [(0, 0, 3), (0, 0, 3), (0, 1, 1), (0, 0, 1), (0, 1, 2), (0, 0, 4)], (),
     [(b"hundo", b"der Hund", b"2", b"3")]),
    ("fields named German first: card 1 asks Esperanto",
     [(NAMED, ["die Katze", "kato"])], [(0, 0, 3), (0, 0, 3), (0, 1, 1)], (),
     [(b"kato", b"die Katze", b"3", b"1")]),
    ("a rescheduling is no answer", [(BASIC, ["mano", "Hand"])], [(0, 0, 0), (0, 0, 0), (0, 1, 4)], (),
     [(b"mano", b"Hand", b"2", b"1")]),
    ("--columns picks the fields by their places", [(THREE_FIELDS, ["<img src=\"a.png\">", "arbo", "Baum"])],
     [(0, 0, 3)], ("--columns", "-,eo,de"), [(b"arbo", b"Baum", b"1", b"2")]),
    ("sounds and pictures are dropped, HTML made plain",
     [(BASIC, ["[sound:domo.mp3]<div>domo</div>", "das Haus<img src=\"haus.jpg\">"])], [], (),
     [(b"domo", b"das Haus", b"1", b"1")]),
    ("a starting level for the directions never reviewed", [(BASIC, ["pano", "Brot"])], [(0, 1, 3)],
     ("--level", "3"), [(b"pano", b"Brot", b"4", b"3")]),
]


@pytest.mark.parametrize("layout", ["collection.anki2", "collection.anki21", "collection.anki21b"])
@pytest.mark.parametrize("what,notes,reviews,options,records", HISTORIES, ids=[case[0] for case in HISTORIES])
def test_each_directions_level_is_the_level_rule_over_its_history(tmp_path, table, layout, what, notes, reviews,
                                                                  options, records):
    collection = collection_bytes(tmp_path, notes, reviews, newer=layout == "collection.anki21b")
    stub = collection_bytes(tmp_path, [(BASIC, ["Please update to the latest Anki version", "x"])]) \
        if layout != "collection.anki2" else None
    code, _, err = import_package(tmp_path, table, apkg_bytes(collection, layout, stub), *options)
    assert (code, err) == (0, ""), what
    assert records_of(table) == records, what


def test_notes_of_fewer_than_two_fields_are_passed_over_with_a_count(tmp_path, table):
    notes = [(ONE_FIELD, ["sola"]), (BASIC, ["hundo", "Hund"]), (ONE_FIELD, ["alia"])]
    code, out, err = import_package(tmp_path, table, apkg_bytes(collection_bytes(tmp_path, notes)))
    assert code == 0
    assert err == (f"{tmp_path / 'vortoj.apkg'}: 2 notes of note types with fewer than two fields "
                   "(or fewer than --columns names) passed over\n")
    assert [r[:2] for r in records_of(table)] == [(b"hundo", b"Hund")]


GERMAN_FIRST = [(BASIC, ["der Hund", "hundo"]), (BASIC, ["das Pferd", "\u0109evalo"]),
                (BASIC, ["die Katze", "kato"])]
REVERSED_REFUSAL = ("nelvas-table: nothing imported: {}: the columns seem to stand the other way round: 3 words of "
                    "the first column, the Esperanto one, have a German article or letter (der, die, das, \u00e4, "
                    "\u00f6, \u00fc, \u00df), and 1 word of the second column, the German one, has Esperanto "
                    "letters (\u0109, \u011d, \u0125, \u0135, \u015d, \u016d); --columns de,eo reads the German "
                    "word first, --columns eo,de stores the list as it stands\n")
DIRECTIONS = [
    # (what, notes, options, exit code, records as (eo, de), stderr)
    ("Front and Back written German first: refused as a reversed list is",
     GERMAN_FIRST, (), FILE_ERROR, [], REVERSED_REFUSAL),
    ("--columns de,eo reads the German field first",
     GERMAN_FIRST, ("--columns", "de,eo"), 0,
     [(b"hundo", b"der Hund"), (b"^cevalo", b"das Pferd"), (b"kato", b"die Katze")], ""),
    ("--columns eo,de stores the package as it stands",
     GERMAN_FIRST, ("--columns", "eo,de"), 0,
     [(b"der Hund", b"hundo"), (b"das Pferd", b"^cevalo"), (b"die Katze", b"kato")], ""),
    ("--as-written stores it as it stands too",
     GERMAN_FIRST, ("--as-written",), 0,
     [(b"der Hund", b"hundo"), (b"das Pferd", b"^cevalo"), (b"die Katze", b"kato")], ""),
    ("Front and Back written Esperanto first come in",
     [(BASIC, ["hundo", "der Hund"]), (BASIC, ["\u0109evalo", "das Pferd"])], (), 0,
     [(b"hundo", b"der Hund"), (b"^cevalo", b"das Pferd")], ""),
    ("fields named German first are read by their names, never refused",
     [(NAMED, ["der Hund", "hundo"]), (NAMED, ["das Pferd", "\u0109evalo"])], (), 0,
     [(b"hundo", b"der Hund"), (b"^cevalo", b"das Pferd")], ""),
]


@pytest.mark.parametrize("layout", ["collection.anki2", "collection.anki21b"])
@pytest.mark.parametrize("what,notes,options,code,records,err", DIRECTIONS, ids=[case[0] for case in DIRECTIONS])
def test_a_package_is_read_the_way_round_its_words_languages_say(tmp_path, table, layout, what, notes, options,
                                                                 code, records, err):
    collection = collection_bytes(tmp_path, notes, newer=layout == "collection.anki21b")
    stub = collection_bytes(tmp_path, [(BASIC, ["Please update to the latest Anki version", "x"])]) \
        if layout != "collection.anki2" else None
    before = file_state(table)
    result = import_package(tmp_path, table, apkg_bytes(collection, layout, stub), *options)
    assert (result[0], result[2]) == (code, err.format(tmp_path / "vortoj.apkg")), what
    if code == 0:
        assert [r[:2] for r in records_of(table)] == records, what
    else:
        assert file_state(table) == before, what


def endless_collection(tmp_path):
    """A collection whose notes are a view that never ends."""
    path = tmp_path / "endless.db"
    db = sqlite3.connect(path)
    db.executescript("""
        create table col (models text); insert into col values ('{}');
        create view notes as with recursive n(i) as (select 1 union all select i + 1 from n)
            select i as id, 1 as mid, 'a' || char(31) || 'b' as flds from n;
        create table cards (id integer, nid integer, ord integer);
        create table revlog (id integer, cid integer, ease integer);
    """)
    db.close()
    return path.read_bytes()


def damaged_zstd_package(tmp_path):
    collection = collection_bytes(tmp_path, [(BASIC, ["a", "b"])] * 300)
    data = bytearray(subprocess.run(["zstd", "-q", "-c"], input=collection, capture_output=True, check=True).stdout)
    for k in range(40, 60):
        data[k] ^= 0x5A
    return zip_bytes([("collection.anki21b", bytes(data))])


HOSTILE_PACKAGES = [
    ("a collection that is no SQLite database", lambda t: apkg_bytes(b"hundo,Hund\n" * 100),
     "the Anki package cannot be read: collection.anki2: it is no SQLite database"),
    ("a collection cut short", lambda t: apkg_bytes(collection_bytes(t, [(BASIC, ["a", "b"])] * 300)[:8192]),
     "the Anki package cannot be read: collection.anki2: SQLite cannot read it"),
    ("a view that never ends", lambda t: apkg_bytes(endless_collection(t)),
     "the Anki package cannot be read: collection.anki2: SQLite cannot read it"),
    ("a zstd collection that decompresses beyond bounds", lambda t: apkg_bytes(bytes(600 << 20), "collection.anki21b"),
     "collection.anki21b: it decompresses to more than 512 MB"),
    ("a zstd collection that says it is too large", lambda t: zip_bytes([(
        "collection.anki21b", b"\x28\xb5\x2f\xfd\xe0" + (600 << 20).to_bytes(8, "little") + b"\x01\x00\x00")]),
     "collection.anki21b: it would decompress to 600 MB, more than the 512 MB read"),
    ("a zstd collection that is damaged", lambda t: damaged_zstd_package(t), "collection.anki21b: its zstd"),
    ("no zstd at all", lambda t: zip_bytes([("collection.anki21b", b"hundo" * 50)]),
     "collection.anki21b: it is not zstd-compressed"),
]


@pytest.mark.parametrize("what,make,reason", HOSTILE_PACKAGES, ids=[case[0] for case in HOSTILE_PACKAGES])
def test_a_package_made_to_harm_is_refused_within_bounds(tmp_path, table, what, make, reason):
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(make(tmp_path))
    before = file_state(table)
    code, out, err = run_tool("import", table, path, preexec_fn=bounded_run)
    assert (code, out) == (FILE_ERROR, ""), what
    assert reason in err, err
    assert file_state(table) == before


# --- KVTML out ---------------------------------------------------------------

EXPORTED_PAIRS = [
    # (Esperanto as stored, German, F12, F21)
    ("^sipo", "Schiff", 0, 9), ("a\u00fato & bus<o>", "Auto & \"Bus\"", 3, 7), ("Eúropo", "Europa", 8, 1),
    ("#1", "eins", 5, 5), ("  spaco", "Gr\u00fc\u00dfe", 1, 2), ("hundo", "Hund", 9, 0),
]


def test_export_kvtml_is_read_by_debians_reader_and_comes_back_byte_for_byte(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(EXPORTED_PAIRS, width=30))
    code, out, err = run_tool("export", table, "--kvtml")
    assert (code, err) == (0, "")
    vocabulary = tmp_path / "vortoj.kvtml"
    vocabulary.write_text(out, encoding="utf-8")
    identifiers, entries = probe_kvtml(vocabulary)
    assert identifiers == [("Esperanto", "eo"), ("Deutsch", "de")]
    letters = {"^s": "\u015d", "\u00fa": "\u016d"}

    def shown(word):
        for stored, letter in letters.items():
            word = word.replace(stored, letter)
        return word.strip()
    assert [(e[0][0], e[0][1], e[1][0], e[1][1]) for e in entries] == [
        (shown(eo), str(min(f12, 7)), de.strip(), str(min(f21, 7))) for eo, de, f12, f21 in EXPORTED_PAIRS]
    copy = tmp_path / "kopio.dbf"
    assert run_tool("new", copy, "--width", "30")[0] == 0
    code, report, err = run_tool("import", copy, vocabulary)
    assert (code, err) == (0, ""), err
    assert f"{len(EXPORTED_PAIRS)} pairs stored, 0 lines not stored" in report
    assert records_of(copy) == records_of(table)


def test_export_kvtml_of_the_sample_table_round_trips(tmp_path):
    sample = os.path.join(BUILD, "examples", "vortaro.dbf")
    code, out, err = run_tool("export", sample, "--kvtml")
    assert code == 0
    vocabulary = tmp_path / "vortaro.kvtml"
    vocabulary.write_text(out, encoding="utf-8")
    assert len(probe_kvtml(vocabulary)[1]) == len(records_of(sample))
    copy = tmp_path / "kopio.dbf"
    assert run_tool("new", copy)[0] == 0
    assert run_tool("import", copy, vocabulary)[0] == 0
    assert records_of(copy) == records_of(sample)


def test_export_kvtml_refuses_the_options_of_lists(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes(EXPORTED_PAIRS[:1]))
    code, out, err = run_tool("export", table, "--kvtml", "--tsv")
    assert (code, out) == (2, "")
    assert "--kvtml writes a vocabulary" in err


# --- The history of other trainers, brought into the review log -------------

def review_lines(path):
    """The review log's lines after its header, as lists of fields."""
    lines = path.read_text(encoding="utf-8").splitlines()
    assert lines[0].split("\t")[:3] == ["time", "table", "esperanto"]
    return [line.split("\t") for line in lines[1:]]


BERLIN = dict(os.environ, TZ="Europe/Berlin")


def test_an_anki_history_becomes_review_lines_marked_imported(tmp_path, table):
    notes = [(BASIC, ["hundo", "der Hund"]), (BASIC, ["kato", "die Katze"])]
    reviews = [(0, 0, 3), (1, 1, 1), (0, 1, 4), (0, 0, 1), (1, 0, 0)]
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(apkg_bytes(collection_bytes(tmp_path, notes, reviews)))
    code, out, err = run_tool("import", table, path, env=BERLIN)
    assert (code, err) == (0, ""), err
    assert out == f"{table}: 2 pairs stored, 0 lines not stored, 4 reviews of their history written to " \
                  "nelvas-reviews.tsv\n"
    # START_MS is 2023-11-14T22:13:20 UTC; each review a day after the one before.
    assert review_lines(tmp_path / "nelvas-reviews.tsv") == [
        ["2023-11-15T23:13:20+01:00", str(table), "hundo", "der Hund", "E->D", "right", "import", "1", "2"],
        ["2023-11-16T23:13:20+01:00", str(table), "kato", "die Katze", "D->E", "wrong", "import", "1", "1"],
        ["2023-11-17T23:13:20+01:00", str(table), "hundo", "der Hund", "D->E", "right", "import", "1", "2"],
        ["2023-11-18T23:13:20+01:00", str(table), "hundo", "der Hund", "E->D", "wrong", "import", "2", "1"],
    ]
    assert records_of(table) == [(b"hundo", b"der Hund", b"2", b"1"), (b"kato", b"die Katze", b"1", b"1")]


def test_a_vocabularys_grades_become_review_lines_at_their_dates(tmp_path, table):
    entries = [[("hundo", grade(4, date="2024-07-01T08:30:00")), ("Hund", grade(1, date="2024-01-02T09:00:00"))],
               [("kato", grade(3, count=0)), ("Katze", "")]]
    path = tmp_path / "vortoj.kvtml"
    path.write_bytes(kvtml_bytes([("Esperanto", "eo"), ("German", "de")], entries))
    code, out, err = run_tool("import", table, path, "--reviews", tmp_path / "log.tsv", env=BERLIN)
    assert (code, err) == (0, ""), err
    assert "2 reviews of their history written to " in out
    assert review_lines(tmp_path / "log.tsv") == [
        ["2024-01-02T09:00:00+01:00", str(table), "hundo", "Hund", "E->D", "wrong", "import", "1", "1"],
        ["2024-07-01T08:30:00+02:00", str(table), "hundo", "Hund", "D->E", "right", "import", "3", "4"],
    ]
    assert not (tmp_path / "nelvas-reviews.tsv").exists()


def test_the_history_of_a_pair_the_table_holds_already_is_left_out(tmp_path, table):
    assert run_tool("import", table, "-", stdin=b"hundo,der Hund,5,5\n")[0] == 0
    notes = [(BASIC, ["hundo", "der Hund"]), (BASIC, ["kato", "die Katze"])]
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(apkg_bytes(collection_bytes(tmp_path, notes, [(0, 0, 3), (1, 0, 3)])))
    code, out, _ = run_tool("import", table, path)
    assert code == 0
    assert "1 pair already in the table skipped, 1 review of their history" in out
    assert [line[2] for line in review_lines(tmp_path / "nelvas-reviews.tsv")] == ["kato"]


def test_the_history_of_a_pair_a_full_table_cannot_take_is_left_out(tmp_path):
    table = tmp_path / "vortoj.dbf"
    table.write_bytes(word_table_bytes([(f"vorto{n}", f"Wort{n}", 1, 1) for n in range(65534)], width=12))
    entries = [[("hundo", grade(2, date="2024-01-02T09:00:00")), ("Hund", "")],
               [("kato", grade(2, date="2024-01-03T09:00:00")), ("Katze", "")]]
    path = tmp_path / "vortoj.kvtml"
    path.write_bytes(kvtml_bytes([("Esperanto", "eo"), ("German", "de")], entries))
    code, out, err = run_tool("import", table, path)
    assert "1 pair stored" in out, (out, err)
    assert records_of(table)[-1][:2] == (b"hundo", b"Hund")
    assert [line[2] for line in review_lines(tmp_path / "nelvas-reviews.tsv")] == ["hundo"], (out, err)


def test_a_review_log_that_cannot_be_written_loses_no_pair(tmp_path, table):
    (tmp_path / "nelvas-reviews.tsv").mkdir()
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(apkg_bytes(collection_bytes(tmp_path, [(BASIC, ["hundo", "Hund"])], [(0, 0, 3)])))
    code, out, err = run_tool("import", table, path)
    assert code == 1
    assert "1 pair stored" in out
    assert "the rest of the history was not written to nelvas-reviews.tsv: " in err
    assert "the pairs and their levels are stored" in err
    assert records_of(table) == [(b"hundo", b"Hund", b"1", b"2")]


def test_a_dry_run_of_a_package_writes_neither_pairs_nor_history(tmp_path, table):
    path = tmp_path / "vortoj.apkg"
    path.write_bytes(apkg_bytes(collection_bytes(tmp_path, [(BASIC, ["hundo", "Hund"])], [(0, 0, 3)])))
    before = file_state(table)
    code, out, err = run_tool("import", table, path, "--dry-run")
    assert code == 0, err
    assert out.splitlines()[1] == "hundo,Hund,1,2"
    assert file_state(table) == before
    assert not (tmp_path / "nelvas-reviews.tsv").exists()


# A sheet of LibreOffice's own: a formula whose result is an error, and two sheets after the first.
FORMULA_ERROR_SHEETS = (
    '<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
    'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:body><office:spreadsheet>'
    '<table:table table:name="Unua">'
    '<table:table-row><table:table-cell office:value-type="string"><text:p>hundo</text:p></table:table-cell>'
    '<table:table-cell office:value-type="string"><text:p>der Hund</text:p></table:table-cell></table:table-row>'
    '<table:table-row><table:table-cell office:value-type="string"><text:p>du</text:p></table:table-cell>'
    '<table:table-cell table:formula="of:=1/0"/></table:table-row>'
    '<table:table-row><table:table-cell office:value-type="string"><text:p>kato</text:p></table:table-cell>'
    '<table:table-cell office:value-type="string"><text:p>die Katze</text:p></table:table-cell></table:table-row>'
    '</table:table>'
    '<table:table table:name="Dua"><table:table-row><table:table-cell office:value-type="string">'
    '<text:p>alia</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>anders</text:p>'
    '</table:table-cell></table:table-row></table:table>'
    '<table:table table:name="Tria"><table:table-row><table:table-cell office:value-type="string">'
    '<text:p>tria</text:p></table:table-cell></table:table-row></table:table>'
    '</office:spreadsheet></office:body></office:document>')


@pytest.fixture(scope="module")
def error_sheets(tmp_path_factory):
    """FORMULA_ERROR_SHEETS as the .ods and .xlsx LibreOffice writes of it."""
    folder = tmp_path_factory.mktemp("error_sheets")
    (folder / "eraroj.fods").write_text(FORMULA_ERROR_SHEETS, encoding="utf-8")
    for kind in ("ods", "xlsx"):
        result = subprocess.run(["soffice", "--headless", "--convert-to", kind, "--outdir", str(folder),
                                 str(folder / "eraroj.fods")],
                                capture_output=True, timeout=240, env=dict(os.environ, HOME=str(folder)))
        assert result.returncode == 0, result.stderr
    return folder


@pytest.mark.parametrize("kind,shown", [("ods", "Err:510"), ("xlsx", "#VALUE!")])
def test_an_error_value_is_refused_and_later_sheets_are_counted(table, error_sheets, kind, shown):
    path = error_sheets / f"eraroj.{kind}"
    code, out, err = run_tool("import", table, path)
    assert records_of(table) == [(b"hundo", b"der Hund", b"1", b"1"), (b"kato", b"die Katze", b"1", b"1")], err
    assert "2 pairs stored, 1 line not stored" in out, out
    assert f'{path}:2: cell B2 holds the error value "{shown}" of a formula, not a word; not stored' in err, err
    assert (f"{path}: 2 sheets after the first passed over: the words of the first sheet are imported"
            in err), err
