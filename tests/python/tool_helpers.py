"""What the table tool's tests share: running nelvas-table, and words in the
table's own form."""
import os
import subprocess

BUILD = os.environ.get("NELVAS_BUILD", "build")
SOURCE = os.environ.get("NELVAS_SOURCE", ".")
TOOL = os.path.join(BUILD, "nelvas-table")
PEERS = os.path.join(SOURCE, "..", "shared", "peer-tables")

SUPERSIGNED = {"ĉ": "^c", "ĝ": "^g", "ĥ": "^h", "ĵ": "^j", "ŝ": "^s",
               "Ĉ": "^C", "Ĝ": "^G", "Ĥ": "^H", "Ĵ": "^J", "Ŝ": "^S", "ŭ": "ú", "Ŭ": "ú"}


def traced_environment():
    """The environment for a program run under strace: LeakSanitizer, which
    cannot work under ptrace, is left out where the programs are sanitized."""
    return dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def run_tool(*args, stdin=None, cwd=None, preexec_fn=None, env=None):
    """Runs nelvas-table (in the environment `env` when given); its exit code,
    standard output and standard error."""
    result = subprocess.run([os.path.abspath(TOOL), *map(str, args)], input=stdin, capture_output=True,
                            cwd=cwd, timeout=60, preexec_fn=preexec_fn, env=env)
    assert result.returncode >= 0, f"nelvas-table died of signal {-result.returncode}: {args}"
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def program_form(word):
    """A word as the table stores it: code page 437 bytes, "^c" for ĉ, "ú" for ŭ."""
    return "".join(SUPERSIGNED.get(c, c) for c in word).encode("cp437")


def records_of(path):
    """The records of a table file as (F1 bytes, F2 bytes, F12 byte, F21 byte),
    read straight from the bytes of a table with the four fields in order."""
    data = open(path, "rb").read()
    count = int.from_bytes(data[4:8], "little")
    header = int.from_bytes(data[8:10], "little")
    length = int.from_bytes(data[10:12], "little")
    width = (length - 3) // 2
    records = []
    for k in range(count):
        record = data[header + k * length + 1: header + (k + 1) * length]
        records.append((record[:width].rstrip(b" "), record[width:2 * width].rstrip(b" "),
                        record[2 * width:2 * width + 1], record[2 * width + 1:]))
    return records


def file_state(path):
    """The bytes and the modification time of a file, to show it was not written."""
    return open(path, "rb").read(), os.stat(path).st_mtime_ns
