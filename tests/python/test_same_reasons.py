"""check and the trainer give the same reason for the same file, from the
one judgement of a table's layout: a word list or a spreadsheet given where
a table belongs is called a list, with the command that brings it in, not
described in dBASE's terms; a table that is no word table, or whose count
disagrees with its records, gets the same sentence from both, and the
changing commands of the tool say it too."""
import struct
import zipfile

import pytest

from fault_helpers import start_trainer, told
from tool_helpers import run_tool
from word_tables import word_table_bytes

PAIRS = [("hundo", "der Hund", 1, 2), ("kato", "die Katze", 3, 4)]
LIST_REASON = 'this is a list, not a table: "nelvas-table import TABLE LIST" brings it in'


def a_csv(path):
    path.write_bytes("Esperanto,Deutsch\nhundo,der Hund\nkato,die Katze\n".encode())
    return LIST_REASON


def a_short_csv(path):
    path.write_bytes(b"hundo,Hund\n")
    return LIST_REASON


def a_spreadsheet(path):
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet")
        archive.writestr("content.xml", "<office:document-content/>")
    return LIST_REASON


def no_f1(path):
    data = bytearray(word_table_bytes(PAIRS))
    data[32] = ord("G")
    path.write_bytes(bytes(data))
    return "there is no field F1 (the Esperanto word)"


def count_beyond_the_records(path):
    data = bytearray(word_table_bytes(PAIRS))
    data[4:8] = struct.pack("<I", 5)
    path.write_bytes(bytes(data))
    return "the header counts 5 records, but the file holds 2 whole records"


def header_below_33(path):
    data = bytearray(word_table_bytes(PAIRS))
    data[8:10] = struct.pack("<H", 20)
    path.write_bytes(bytes(data))
    return "the header length 20 is below 33, the least a table has"


FILES = [a_csv, a_short_csv, a_spreadsheet, no_f1, count_beyond_the_records, header_below_33]


@pytest.mark.parametrize("make", FILES, ids=[f.__name__ for f in FILES])
def test_check_and_the_trainer_give_the_same_reason(tmp_path, make):
    path = tmp_path / "vortoj.dbf"
    reason = make(path)
    before = path.read_bytes()
    code, out, err = run_tool("check", path)
    assert code in (1, 3), out + err
    assert out.splitlines()[0] == f"{path}: not a word table the trainer can use"
    assert "  " + reason in out.splitlines()
    if reason == LIST_REASON:
        # The one reason, without dBASE's terms for the bytes of a list.
        assert out.splitlines()[1:] == ["  " + reason]
    with start_trainer(tmp_path) as term:
        assert term.wait_exit() == 1
        message = told(term)
    assert 'cannot open the table "vortoj.dbf": ' + reason in message
    code, out, err = run_tool("delete", path, "1")
    assert code == 3 and reason in err, out + err
    assert path.read_bytes() == before
