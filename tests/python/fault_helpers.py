"""What the fault tests share: a word table on disk, the trainer started in a
pseudo-terminal (under a file size limit when asked), the steps to a
change of the table, and a file or directory made unwritable for root.

The tests run as root, whom file modes do not stop: a file or directory is
made unwritable with the immutable attribute (chattr +i), which stops root
too, also for a file that is already open. A file system without it skips
the test that needs it, naming the reason."""

import contextlib
import subprocess
import sys

import pytest

from pty_terminal import PtyTerminal, built_program
from test_trainer_run import KEY_PROMPT, in_main_menu
from word_tables import word_table_bytes

NELVAS = built_program("nelvas")
# hundo and birdo are on level 3 for German to Esperanto (F12), kato on 0.
PAIRS = [("hundo", "Hund", "3", "1"), ("kato", "Katze", "0", "1"), ("birdo", "Vogel", "3", "9")]
HEADER_LENGTH = 32 + 4 * 32 + 1
RECORD_LENGTH = 1 + 20 + 20 + 1 + 1
WARNING = "ATENTU: skribo al la datenaro malsukcesis: "

# Runs a program with the size of the files it writes limited and SIGXFSZ
# ignored, so that a write beyond the limit fails with EFBIG instead of
# killing the program: python3 -c LIMITED LIMIT PROGRAM ARGUMENT...
_LIMITED = """
import os, resource, signal, sys
limit = int(sys.argv[1])
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
os.execv(sys.argv[2], sys.argv[2:])
"""


def write_table(directory, pairs=PAIRS, name="vortoj.dbf"):
    path = directory / name
    path.write_bytes(word_table_bytes(pairs))
    return path


def start_trainer(directory, table_name="vortoj", file_size_limit=None):
    argv = [NELVAS, table_name]
    if file_size_limit is not None:
        argv = [sys.executable, "-c", _LIMITED, str(file_size_limit)] + argv
    return PtyTerminal(argv, cwd=directory)


def reach_main_menu(term):
    term.wait_for(KEY_PROMPT)
    term.send(b"x")
    term.wait_for(in_main_menu)


def move_level(term, direction, from_level, to_level):
    """Main menu key 5: every word of one level, in one direction, to another."""
    term.send(b"5")
    term.wait_for("Direkto (D)-E")
    term.send(direction)
    term.wait_for("de ^stupo     =")
    term.send(str(from_level))
    term.wait_for("al ^stupo     =")
    term.send(str(to_level))
    # The menu is drawn again from a cleared screen once the words are moved.
    term.wait_for(lambda t: in_main_menu(t) and "^stupo     =" not in "".join(t.display))


def add_pair(term, esperanto, german):
    """One pair in the add-words dialogue (main menu key 7), stored with J."""
    term.wait_for("plus traduko (D)=germ./(E)=esp.")
    term.send(esperanto + "\r")
    term.wait_for("(D) = ")
    term.send(german + "\r")
    term.wait_for("Korekte ?  (Jes/No/Finu) :")
    term.send(b"j")
    # Stored once the next pair's empty form shows.
    term.wait_for(lambda t: "Korekte" not in t.line(13) and t.line(4) == "(E) =")


def finish_adding(term):
    term.wait_for("plus traduko (D)=germ./(E)=esp.")
    term.send(b"\r\r")
    term.wait_for("Korekte ?  (Jes/No/Finu) :")
    term.send(b"f")
    term.wait_for(in_main_menu)


def record_bytes(data, k):
    """Record k (from 1) of a table in the layout above, deletion flag included."""
    start = HEADER_LENGTH + (k - 1) * RECORD_LENGTH
    return data[start:start + RECORD_LENGTH]


def told(term):
    """What the program wrote, as text (the message after the screen is given back)."""
    return term.output.decode("utf-8", "replace")


def _chattr(flag, path):
    return subprocess.run(["chattr", flag, str(path)], capture_output=True).returncode == 0


@contextlib.contextmanager
def immutable(path):
    """Makes `path` (a file or a directory) unwritable, also for root and for
    a file already open, until the block ends."""
    if not _chattr("+i", path):
        pytest.skip("chattr +i does not work on this file system (%s)" % path)
    try:
        yield
    finally:
        _chattr("-i", path)
