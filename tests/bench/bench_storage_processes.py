"""Walking a 65,535-record word table as whole processes: the storage (the
test tool table_probe counting the levels in F12 and F21) against
python3-dbfread and python3-dbf doing the same count on the same file, in
the same run. Prints the median times and the ratios, and the peak resident
size of the storage's process for 1,000 and for 65,535 records.

Usage: /usr/bin/python3 bench_storage_processes.py BUILD_DIR
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from word_tables import write_bench_table  # noqa: E402

RECORDS = 65535
PYTHON = "/usr/bin/python3"

# The same count in the two Python libraries; each prints the lines that
# table_probe prints, so the three results can be compared.
COUNT_LINES = """
def report(counts):
    for name in ("F12", "F21"):
        print(name + "\\t" + "\\t".join(str(c) for c in counts[name]))
"""
DBFREAD_WALK = COUNT_LINES + """
import sys, dbfread
counts = {"F12": [0] * 10, "F21": [0] * 10}
for record in dbfread.DBF(sys.argv[1]):
    counts["F12"][int(record["F12"])] += 1
    counts["F21"][int(record["F21"])] += 1
report(counts)
"""
DBF_WALK = COUNT_LINES + """
import sys, dbf
counts = {"F12": [0] * 10, "F21": [0] * 10}
table = dbf.Table(sys.argv[1])
table.open(mode=dbf.READ_ONLY)
for record in table:
    counts["F12"][int(record.f12)] += 1  # dbf gives field names in lower case
    counts["F21"][int(record.f21)] += 1
table.close()
report(counts)
"""


def run_once(command):
    """Seconds and the count lines of one process."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = process.communicate()
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed: {err.decode(errors='replace')}")
    lines = [line for line in out.decode().splitlines() if line.startswith(("F12", "F21"))]
    return seconds, lines


def peak_resident_kib(probe, path):
    """The peak resident size that table_probe reports for its own walk."""
    out = subprocess.run([probe, "count", path], capture_output=True, text=True, check=True).stdout
    peaks = [int(line.split("\t")[1]) for line in out.splitlines() if line.startswith("peak\t")]
    return peaks[0] if peaks else None


def median_run(command, runs):
    results = [run_once(command) for _ in range(runs)]
    return statistics.median(seconds for seconds, _ in results), results[0][1]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    probe = os.path.join(sys.argv[1], "tests", "table_probe")
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        path = os.path.join(scratch, "vortoj.dbf")
        small = os.path.join(scratch, "malgranda.dbf")
        write_bench_table(path, RECORDS)
        write_bench_table(small, 1000)
        ours, our_counts = median_run([probe, "count", path], 9)
        dbfread_time, dbfread_counts = median_run([PYTHON, "-c", DBFREAD_WALK, path], 5)
        dbf_time, dbf_counts = median_run([PYTHON, "-c", DBF_WALK, path], 3)
        if not (our_counts == dbfread_counts == dbf_counts):
            sys.exit(f"the counts differ: {our_counts} {dbfread_counts} {dbf_counts}")
        print(f"walk of {RECORDS} records counting F12 and F21, whole processes (medians):")
        print(f"  storage (table_probe count): {ours * 1000:8.1f} ms")
        print(f"  python3-dbfread:             {dbfread_time * 1000:8.1f} ms   "
              f"ratio {dbfread_time / ours:5.1f}x (goal: at least 6x)")
        print(f"  python3-dbf:                 {dbf_time * 1000:8.1f} ms   "
              f"ratio {dbf_time / ours:5.1f}x (goal: at least 15x)")
        small_kib = peak_resident_kib(probe, small)
        large_kib = peak_resident_kib(probe, path)
        if small_kib and large_kib:
                print(f"peak resident size of the storage's process: {small_kib} KiB for 1000 records, "
                  f"{large_kib} KiB for {RECORDS} records (ratio {large_kib / small_kib:.2f}; goal: flat in N)")


if __name__ == "__main__":
    main()
