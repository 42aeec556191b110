"""Walking a 65,535-record word table of realistic words as whole processes:
the storage (the test tool table_probe counting the levels in F12 and F21)
against its limit, pread_loop_floor, a plain loop of one pread per record
counting the same, in interleaved pairs of runs. python3-dbfread and
python3-dbf doing the same count are shown for reference, without a goal:
their time is mostly the interpreter's start. Also the peak resident size
of the storage's process for 1,000 and for 65,535 records.

Each goal is printed beside its figure; the last line names the goals this
run missed, and the exit code is 1 when it missed any.

Usage: /usr/bin/python3 bench_storage_processes.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "python"))
from paired_runs import RUNS, Failed, Report, finish, interleaved, seconds  # noqa: E402
from realistic_words import lists_installed, realistic_pairs  # noqa: E402
from tool_helpers import program_form  # noqa: E402
from word_tables import word_table_bytes, write_bench_table  # noqa: E402

RECORDS = 65535
SMALL_RECORDS = 1000
PYTHON_RUNS = 5  # the Python readers take a second or more a run
PYTHON = "/usr/bin/python3"

# The same count in the two Python libraries; each prints the lines that
# table_probe prints, so that the results can be compared.
COUNT_LINES = """
def report(counts):
    for name in ("F12", "F21"):
        print(name + "\\t" + "\\t".join(str(c) for c in counts[name]))
"""
DBFREAD_WALK = COUNT_LINES + """
import sys, dbfread
counts = {"F12": [0] * 10, "F21": [0] * 10}
for record in dbfread.DBF(sys.argv[1], encoding="cp437"):
    counts["F12"][int(record["F12"])] += 1
    counts["F21"][int(record["F21"])] += 1
report(counts)
"""
DBF_WALK = COUNT_LINES + """
import sys, dbf
counts = {"F12": [0] * 10, "F21": [0] * 10}
table = dbf.Table(sys.argv[1], codepage="cp437")
table.open(mode=dbf.READ_ONLY)
for record in table:
    counts["F12"][int(record.f12)] += 1  # dbf gives field names in lower case
    counts["F21"][int(record.f21)] += 1
table.close()
report(counts)
"""


def write_table(path, records):
    """Realistic words where the word lists are installed, numbered ones
    elsewhere; says which."""
    if not lists_installed():
        write_bench_table(path, records)
        return "numbered words (the word lists wesperanto, wngerman are missing: make bench-deps installs them)"
    pairs = [(program_form(eo).decode("cp437"), de, level_de, level_ed)
             for eo, de, level_de, level_ed in realistic_pairs(records)]
    with open(path, "wb") as out:
        out.write(word_table_bytes(pairs, width=40))
    return "realistic words of wesperanto and wngerman"


def output_of(command):
    process = subprocess.run(command, capture_output=True, text=True)
    if process.returncode != 0:
        raise Failed(f"{command[0]} failed ({process.returncode}): {process.stderr}")
    return process.stdout


def level_counts(command):
    """The two rows of level counts a walk prints, as lists of numbers."""
    rows = []
    for line in output_of(command).splitlines():
        fields = line.replace("\t", " ").split()
        if fields and fields[0] in ("F12", "F21"):
            fields = fields[1:]
        if len(fields) == 10 and all(f.isdigit() for f in fields):
            rows.append([int(f) for f in fields])
    return rows


def peak_resident_kib(probe, path):
    """The peak resident size that table_probe reports for its own walk."""
    peaks = [int(line.split("\t")[1]) for line in output_of([probe, "count", path]).splitlines()
             if line.startswith("peak\t")]
    if not peaks:
        raise Failed("table_probe reports no peak resident size")
    return peaks[0]


def storage_rows(report, build, scratch):
    probe = os.path.join(build, "tests", "table_probe")
    floor = os.path.join(build, "bench-floors", "pread_loop_floor")
    path = os.path.join(scratch, "vortoj.dbf")
    small = os.path.join(scratch, "malgranda.dbf")
    words = write_table(path, RECORDS)
    write_table(small, SMALL_RECORDS)
    walks = {"table_probe": [probe, "count", path], "pread_loop_floor": [floor, "count", path],
             "python3-dbfread": [PYTHON, "-c", DBFREAD_WALK, path],
             "python3-dbf": [PYTHON, "-c", DBF_WALK, path]}
    counts = {name: level_counts(command) for name, command in walks.items()}
    if len({repr(c) for c in counts.values()}) != 1:
        raise Failed(f"the walks count differently: {counts}")
    print(f"walk of {RECORDS} records counting F12 and F21, whole processes, medians of interleaved pairs "
          f"({RUNS}; {PYTHON_RUNS} beside the Python readers); {words}:")
    ours = seconds(walks["table_probe"], scratch)
    floor_walk = seconds(walks["pread_loop_floor"], scratch)
    report.timed_row("storage (table_probe count)", interleaved(ours, floor_walk), "pread_loop_floor", 1.2)
    for reader in ("python3-dbfread", "python3-dbf"):
        report.timed_row(f"storage, beside {reader}", interleaved(
            ours, seconds(walks[reader], scratch), runs=PYTHON_RUNS), reader, None)
    small_kib = peak_resident_kib(probe, small)
    large_kib = peak_resident_kib(probe, path)
    report.row("peak resident size of the storage", large_kib / 1024, f"the same, {SMALL_RECORDS} records",
               small_kib / 1024, large_kib / small_kib, 1.1, unit="MB")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    report = Report()
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        try:
            storage_rows(report, os.path.abspath(sys.argv[1]), scratch)
        except Failed as failure:
            print(f"the benchmark could not run: {failure}")
            return 1
    return finish(report)


if __name__ == "__main__":
    sys.exit(main())
