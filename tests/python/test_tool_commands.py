"""The subcommands of nelvas-table from the command line: what they do, their
messages and exit codes on every error, and files they only read left alone."""
import os

import pytest

from foreign_tables import foreign_table
from tool_helpers import file_state, records_of, run_tool

USAGE, INCOMPLETE, FILE_ERROR = 2, 1, 3


@pytest.fixture
def table(tmp_path):
    path = tmp_path / "vortoj.dbf"
    assert run_tool("new", path)[0] == 0
    return path


@pytest.mark.parametrize("args, message", [
    ((), "Usage: nelvas-table SUBCOMMAND"),
    (("vortoj",), 'unknown subcommand "vortoj"'),
    (("new",), "new: give exactly one FILE"),
    (("new", "a", "b"), "new: give exactly one FILE"),
    (("new", "a", "--width", "0"), "the width must be a whole number from 1 to 79"),
    (("new", "a", "--width", "80"), "the width 80 is too wide: the trainer shows a word on one row of 80 columns"),
    (("new", "a", "--width", "254"), "the width 254 is too wide"),
    (("new", "a", "--width", "255"), "the width must be a whole number from 1 to 79"),
    (("new", "a", "--width", "81"), "the width must be a whole number from 1 to 79"),
    (("new", "a", "--width"), "--width needs a value"),
    (("new", "a", "--level", "1"), "unknown option --level"),
    (("import", "a"), "import: give the table FILE and the word LIST"),
    (("import", "a", "b", "--level", "10"), "the level must be a digit from 0 to 9"),
    (("import", "a", "b", "--level=x"), "the level must be a digit from 0 to 9"),
    (("export",), "export: give exactly one FILE"),
    (("export", "a", "--csv"), "unknown option --csv"),
    (("check", "a", "b"), "check: give exactly one FILE"),
    (("check", "-x"), "unknown option -x"),
    (("spell",), "spell: give FILE"),
    (("spell", "a", "--eo", "--de"), "spell: give --eo or --de, not both"),
    (("say", "a"), "say: give FILE and RECORD"),
    (("say", "a", "1", "--wav"), "--wav needs a value"),
    (("say", "a", "1", "--eo"), "unknown option --eo"),
])
def test_wrong_command_lines_are_usage_errors(tmp_path, args, message):
    code, out, err = run_tool(*args, cwd=tmp_path)
    assert code == USAGE
    assert message in err
    assert out == ""
    assert list(tmp_path.iterdir()) == [], "a usage error created a file"


@pytest.mark.parametrize("args, first_line", [
    (("--help",), "Usage: nelvas-table SUBCOMMAND [ARGUMENTS]"),
    (("new", "--help"), "Usage: nelvas-table new FILE [--width N]"),
    (("import", "-h"), "Usage: nelvas-table import FILE LIST [--level N]"),
    (("export", "x.dbf", "--help"), "Usage: nelvas-table export FILE [--tsv] [--raw] [--spreadsheet] [--kvtml]"),
    (("check", "--help"), "Usage: nelvas-table check FILE"),
    (("spell", "--help"), "Usage: nelvas-table spell FILE [--eo|--de]"),
    (("say", "-h"), "Usage: nelvas-table say FILE RECORD [--de] [--wav OUT]"),
])
def test_help_of_each_subcommand(tmp_path, args, first_line):
    code, out, err = run_tool(*args, cwd=tmp_path)
    assert (code, err) == (0, "")
    assert out.splitlines()[0] == first_line
    assert list(tmp_path.iterdir()) == []


def test_new_adds_dbf_and_refuses_to_overwrite(tmp_path):
    code, out, _ = run_tool("new", "vortoj", cwd=tmp_path)
    assert code == 0 and "vortoj.dbf" in out
    before = file_state(tmp_path / "vortoj.dbf")
    code, _, err = run_tool("new", "vortoj.dbf", "--width", "20", cwd=tmp_path)
    assert code == FILE_ERROR
    assert "vortoj.dbf already exists" in err
    assert file_state(tmp_path / "vortoj.dbf") == before


@pytest.mark.parametrize("width, pairs, said", [
    ("1", "", ["words up to 1 character", "a word table of 0 records"]),
    ("2", "a,b\n", ["words up to 2 characters", "a word table of 1 record;"]),
    ("30", "a,b\nc,d\n", ["words up to 30 characters", "a word table of 2 records"]),
])
def test_new_and_check_count_in_words_that_agree(tmp_path, width, pairs, said):
    _, created, _ = run_tool("new", "vortoj", "--width", width, cwd=tmp_path)
    if pairs:
        assert run_tool("import", "vortoj.dbf", "-", stdin=pairs.encode(), cwd=tmp_path)[0] == 0
    _, checked, _ = run_tool("check", "vortoj.dbf", cwd=tmp_path)
    assert said[0] + "\n" in created and said[1] in checked, (created, checked)


@pytest.mark.parametrize("name, made", [("./vortoj", "vortoj.dbf"), ("kursoj.2027/vortoj", "kursoj.2027/vortoj.dbf"),
                                        ("kursoj.2027/vortoj.DBF", "kursoj.2027/vortoj.DBF")])
def test_new_looks_for_a_point_in_the_last_path_component_only(tmp_path, name, made):
    (tmp_path / "kursoj.2027").mkdir()
    code, out, err = run_tool("new", name, cwd=tmp_path)
    assert code == 0, err
    assert (tmp_path / made).is_file()
    assert sorted(str(p.relative_to(tmp_path)) for p in tmp_path.rglob("*") if p.is_file()) == [made]
    code, _, err = run_tool("check", name, cwd=tmp_path)
    assert code == 0, err


def test_new_where_no_file_can_be_made(tmp_path):
    code, _, err = run_tool("new", tmp_path / "nenie" / "vortoj.dbf")
    assert code == FILE_ERROR
    assert "cannot create" in err and "No such file or directory" in err


def test_import_reports_lines_by_number_and_stores_the_rest(table):
    listing = ("Esperanto,Deutsch\n"
               "hundo,der Hund\n"
               "\"sed\",\"aber, sondern\"\n"
               "hundo\n"
               + "a" * 41 + ",zu lang\n"
               "борщ,der Borschtsch\n"
               "ĉevalo,das Pferd\r\n").encode()
    code, out, err = run_tool("import", table, "-", stdin=listing)
    assert code == INCOMPLETE
    assert "3 pairs stored, 3 lines not stored" in out
    lines = err.splitlines()
    assert lines[0].startswith("standard input:4: malformed line: only one field")
    assert lines[1].startswith("standard input:5: the Esperanto word \"" + "a" * 41 + "\" is too long")
    assert lines[2].startswith("standard input:6: ") and "code page 437" in lines[2]
    assert [r[:2] for r in records_of(table)] == [
        (b"hundo", b"der Hund"), (b"sed", b"aber, sondern"), (b"^cevalo", b"das Pferd")]


def test_import_levels(table, tmp_path):
    listing = tmp_path / "listo.tsv"
    listing.write_text("unu\teins\ndu\tzwei\t4\t7\n", encoding="utf-8")
    assert run_tool("import", table, listing, "--level", "0")[0] == 0
    assert [r[2:] for r in records_of(table)] == [(b"0", b"0"), (b"4", b"7")]
    assert run_tool("import", table, listing, "--keep-duplicates")[0] == 0
    assert records_of(table)[2][2:] == (b"1", b"1")


@pytest.mark.parametrize("make_list, message", [
    (lambda d: d / "mankas.csv", "cannot read"),
    (lambda d: d, "Is a directory"),
])
def test_import_of_a_list_that_cannot_be_read(table, tmp_path, make_list, message):
    before = file_state(table)
    code, _, err = run_tool("import", table, make_list(tmp_path))
    assert code == FILE_ERROR
    assert message in err
    assert file_state(table) == before


def test_import_of_the_table_into_itself_is_refused(table):
    before = file_state(table)
    code, _, err = run_tool("import", table, table)
    assert code == FILE_ERROR
    assert "is the table itself" in err
    assert file_state(table) == before


def test_import_into_a_table_that_is_not_there(tmp_path):
    code, _, err = run_tool("import", tmp_path / "mankas.dbf", "-", stdin=b"a,b\n")
    assert code == FILE_ERROR
    assert "cannot import into" in err and "mankas.dbf: No such file or directory" in err
    assert not (tmp_path / "mankas.dbf").exists()


def test_import_refuses_a_damaged_table_and_leaves_it(table):
    data = bytearray(open(table, "rb").read())
    data[4] = 5  # counts records that the file does not hold
    table.write_bytes(bytes(data))
    before = file_state(table)
    code, _, err = run_tool("import", table, "-", stdin=b"hundo,der Hund\n")
    assert code == FILE_ERROR
    assert "nothing imported" in err and "counts 5 records" in err
    assert file_state(table) == before


def test_export_and_check_of_a_read_only_table_change_nothing(table, tmp_path):
    run_tool("import", table, "-", stdin="hundo,der Hund,2,3\n".encode())
    os.chmod(table, 0o444)
    before = file_state(table)
    assert run_tool("export", table) == (0, "Esperanto,Deutsch,D->E,E->D\nhundo,der Hund,2,3\n", "")
    assert run_tool("check", table)[0] == 0
    assert file_state(table) == before


def test_export_of_a_table_without_word_fields(tmp_path):
    peer = tmp_path / "homoj.dbf"
    peer.write_bytes(foreign_table(deleted=(1,)))
    code, out, err = run_tool("export", peer)
    assert code == FILE_ERROR and out == ""
    assert "there is no field F1" in err


def test_export_of_a_table_shorter_than_its_count(table):
    run_tool("import", table, "-", stdin=b"unu,eins\ndu,zwei\n")
    data = bytearray(open(table, "rb").read())
    data[4] = 3
    table.write_bytes(bytes(data[:-1]))
    code, out, err = run_tool("export", table)
    assert code == INCOMPLETE
    assert out.splitlines()[1:] == ["unu,eins,1,1", "du,zwei,1,1"]
    assert "counts 3 records, but the file holds only 2" in err


@pytest.mark.parametrize("counted, shown", [(0, "counts 0 records, but the file holds 2 whole records"),
                                            (1, "counts 1 record, but the file holds 2 whole records")])
def test_export_refuses_a_table_that_counts_too_few_records(table, counted, shown):
    # A backup that leaves out the records beyond the count would lose them.
    run_tool("import", table, "-", stdin=b"unu,eins\ndu,zwei\n")
    data = bytearray(open(table, "rb").read())
    data[4:8] = counted.to_bytes(4, "little")
    table.write_bytes(bytes(data))
    before = file_state(table)
    code, out, err = run_tool("export", table)
    assert (code, out) == (FILE_ERROR, "")
    assert shown in err and f'nelvas-table repair "{table}"' in err and "nothing was written" in err
    assert file_state(table) == before
    assert run_tool("repair", table)[0] == 0
    code, out, _ = run_tool("export", table)
    assert code == 0 and out.splitlines()[1:] == ["unu,eins,1,1", "du,zwei,1,1"]


def test_check_verdicts(table, tmp_path):
    code, out, _ = run_tool("check", table)
    assert code == 0 and "nothing is wrong" in out
    code, _, err = run_tool("check", tmp_path / "mankas")
    assert code == FILE_ERROR and "mankas.dbf" in err
    # Without the optional end-of-file marker (R and pyshp never write it):
    # a note, and nothing wrong.
    table.write_bytes(open(table, "rb").read()[:-1])
    code, out, _ = run_tool("check", table)
    assert code == 0
    assert out.splitlines() == [f"{table}: a word table of 0 records; nothing is wrong",
                                "  code page: code page 437, as header byte 29 (the language driver, 0x01) names it",
                                "  note: the end-of-file marker 0x1A is missing after the last record"
                                " (it is optional; an import writes it)"]


EVIL = "t\x1b]2;PWNED\x07\x1b[2J"  # would retitle the window and clear the screen


@pytest.mark.parametrize("make_args", [
    lambda d: (EVIL,),                                   # unknown subcommand
    lambda d: ("new", d / EVIL),                         # created: on standard output
    lambda d: ("new", d / "nenie" / EVIL),               # cannot create
    lambda d: ("check", d / "mankas" / EVIL),            # cannot read
    lambda d: ("export", d / "mankas" / EVIL),
    lambda d: ("import", d / "mankas" / EVIL, "-"),
    lambda d: ("import", d / "vortoj.dbf", d / EVIL),    # the list cannot be read
    lambda d: ("new", "a", "--" + EVIL),                 # unknown option
])
def test_names_in_messages_show_control_characters_escaped(table, tmp_path, make_args):
    code, out, err = run_tool(*make_args(tmp_path), stdin=b"")
    assert code != 0 or out
    for text in (out, err):
        assert "\x1b" not in text and "\x07" not in text, text
    assert "\\x1B]2;PWNED\\x07\\x1B[2J" in out + err


def test_results_naming_a_table_or_list_show_control_characters_escaped(tmp_path):
    evil_table, evil_list = tmp_path / (EVIL + ".dbf"), tmp_path / (EVIL + ".csv")
    assert run_tool("new", evil_table)[0] == 0
    evil_list.write_bytes(b"hundo,der Hund\nnur eins\n")
    for args in (("import", evil_table, evil_list), ("check", evil_table), ("repair", evil_table),
                 ("pack", evil_table), ("dedupe", evil_table), ("stats", evil_table)):
        code, out, err = run_tool(*args)
        for text in (out, err):
            assert "\x1b" not in text and "\x07" not in text, (args, text)
        assert "\\x1B]2;PWNED\\x07\\x1B[2J" in out, (args, out)
    assert "\\x1B]2;PWNED\\x07\\x1B[2J.csv:2:" in run_tool("import", evil_table, evil_list)[2]
