"""The workbench's looks at a 65,535-record word table as whole processes:
nelvas-table find, stats and due against nelvas-table export of the same
file, in the same run. Prints the median times and each one's ratio to
export (goal: below 2x).

Usage: /usr/bin/python3 bench_workbench_processes.py BUILD_DIR
"""
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from word_tables import write_bench_table  # noqa: E402

RECORDS = 65535
RUNS = 9


def run_once(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {result.stderr.decode(errors='replace')}")
    return seconds


def median_time(command, cwd):
    return statistics.median(run_once(command, cwd) for _ in range(RUNS))


def write_journal(directory, days):
    """A journal of one run a day on the table, every level drilled now and then."""
    header = "start\tend\ttable\t" + "\t".join(
        f"{d}_{f}" for d in ("de", "ed") for f in ["right", "wrong", "levels"] + [str(k) for k in range(10)])
    today = datetime.date.today()
    with open(os.path.join(directory, "nelvas-history.tsv"), "w") as out:
        out.write(header + "\n")
        for n in range(days):
            stamp = (today - datetime.timedelta(days=days - n)).isoformat() + "T09:00:00+01:00"
            direction = ["10", "2", str(1 + n % 9)] + [str(6553)] * 10
            out.write("\t".join([stamp, stamp, "vortoj.dbf"] + direction + direction) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.abspath(os.path.join(sys.argv[1], "nelvas-table"))
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        write_bench_table(os.path.join(scratch, "vortoj.dbf"), RECORDS)
        write_journal(scratch, 365)
        export = median_time([tool, "export", "vortoj.dbf"], scratch)
        print(f"looks at {RECORDS} records, whole processes (medians of {RUNS}):")
        print(f"  export:                 {export * 1000:8.1f} ms")
        for name, arguments in (("find vorto1", ["find", "vortoj.dbf", "vorto1"]), ("stats", ["stats", "vortoj.dbf"]),
                                ("due (a year's journal)", ["due", "vortoj.dbf"])):
            seconds = median_time([tool] + arguments, scratch)
            print(f"  {name + ':':<23} {seconds * 1000:8.1f} ms   ratio to export {seconds / export:5.2f}x "
                  "(goal: below 2x)")


if __name__ == "__main__":
    main()
