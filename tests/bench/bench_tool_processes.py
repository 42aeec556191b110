"""The table tool on a 65,535-record word table, as whole processes: check
and export against pgdbf (Debian's dBASE to SQL converter, which reads the
whole file and writes every record) on the same file, and import of the
65,535 pairs that export wrote against that export, all in the same run.
Prints the median times and the ratios.

Usage: /usr/bin/python3 bench_tool_processes.py BUILD_DIR
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from word_tables import write_bench_table  # noqa: E402

RECORDS = 65535
RUNS = 11


def seconds_of(command, stdout=subprocess.DEVNULL, before=None):
    """The wall time of one process; `before` runs first, untimed."""
    if before:
        before()
    start = time.perf_counter()
    process = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({process.returncode}): {process.stderr.decode(errors='replace')}")
    return seconds


def median_seconds(command, before=None):
    return statistics.median(seconds_of(command, before=before) for _ in range(RUNS))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    pgdbf = shutil.which("pgdbf")
    if pgdbf is None:
        print("pgdbf is not installed (Debian package pgdbf): no tool benchmark")
        return
    tool = os.path.join(sys.argv[1], "nelvas-table")
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        path = os.path.join(scratch, "vortoj.dbf")
        listing = os.path.join(scratch, "vortoj.csv")
        target = os.path.join(scratch, "nova.dbf")
        write_bench_table(path, RECORDS)
        with open(listing, "wb") as out:
            seconds_of([tool, "export", path], stdout=out)

        def fresh_target():
            if os.path.exists(target):
                os.remove(target)
            seconds_of([tool, "new", target])

        peer = median_seconds([pgdbf, path])
        check = median_seconds([tool, "check", path])
        export = median_seconds([tool, "export", path])
        imported = median_seconds([tool, "import", target, listing], before=fresh_target)
        print(f"table tool on {RECORDS} records, whole processes (medians of {RUNS}):")
        print(f"  pgdbf (the peer):       {peer * 1000:8.1f} ms")
        print(f"  nelvas-table check:     {check * 1000:8.1f} ms   ratio to pgdbf {check / peer:5.2f}x (goal: at most 1.5x)")
        print(f"  nelvas-table export:    {export * 1000:8.1f} ms   ratio to pgdbf {export / peer:5.2f}x (goal: at most 1.5x)")
        print(f"  nelvas-table import:    {imported * 1000:8.1f} ms   ratio to export {imported / export:5.2f}x "
              f"(goal: under 10x)")


if __name__ == "__main__":
    main()
