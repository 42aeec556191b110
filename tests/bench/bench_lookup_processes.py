"""Whole-process comparison of one look-up search over a 65,535-record table.

Our side: the maintenance benchmark program opens the table and runs the
look-up through the trainer's own code with scripted keys, one pread per
record. The peer: python3-dbfread reading the same table and making the
same search, the typed text and each German word folded the same way (a-z
and the umlauts of code page 437 to capitals) and compared as a substring.
The peer runs twice: as dbfread is usually used, with its records decoded
from code page 437 (the goal is measured against this), and in its raw
mode, which hands out undecoded bytes and parses no field.

Run as: /usr/bin/python3 tests/bench/bench_lookup_processes.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

SEARCH_TEXT = "wort6553"
RUNS = 5
GOAL = 6.0

# The peers, each run as its own process: they print the number of matches.
DBFREAD_SEARCH = r"""
import sys
from dbfread import DBF
fold = str.maketrans("abcdefghijklmnopqrstuvwxyz\u00e4\u00f6\u00fc",
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00c4\u00d6\u00dc")
term = sys.argv[2].translate(fold)
matches = 0
for record in DBF(sys.argv[1], encoding="cp437"):
    if term in record["F2"].rstrip(" ").translate(fold):
        matches += 1
print(matches)
"""

DBFREAD_RAW_SEARCH = r"""
import sys
from dbfread import DBF
fold = bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz\x84\x94\x81",
                       b"ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8e\x99\x9a")
term = sys.argv[2].encode("cp437").translate(fold)
matches = 0
for record in DBF(sys.argv[1], raw=True):
    if term in record["F2"].rstrip(b" ").translate(fold):
        matches += 1
print(matches)
"""


def timed(command):
    start = time.perf_counter()
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, output.strip()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    program = os.path.join(build, "bench", "maintenance_bench")
    with tempfile.TemporaryDirectory() as scratch:
        table = os.path.join(scratch, "granda.dbf")
        subprocess.run([program, "--write-table", table], check=True)
        commands = {
            "nelvas process": [program, "--search", table, SEARCH_TEXT],
            "python3-dbfread": ["/usr/bin/python3", "-c", DBFREAD_SEARCH, table, SEARCH_TEXT],
            "python3-dbfread, raw": ["/usr/bin/python3", "-c", DBFREAD_RAW_SEARCH, table, SEARCH_TEXT],
        }
        best = {name: float("inf") for name in commands}
        outputs = {}
        # Interleaved, so that a busy machine slows every side alike.
        for _ in range(RUNS):
            for name, command in commands.items():
                seconds, outputs[name] = timed(command)
                best[name] = min(best[name], seconds)
    matches = int(outputs["python3-dbfread"])
    pages = int(outputs["nelvas process"].split("=")[1])
    if pages != (matches + 9) // 10 or int(outputs["python3-dbfread, raw"]) != matches:
        print(f"the searches disagree: {outputs}", file=sys.stderr)
        return 1
    ours = best["nelvas process"]
    print(f"look-up of {SEARCH_TEXT!r} over 65535 records, {matches} matches, best of {RUNS}:")
    for name, seconds in best.items():
        print(f"  {name:22s} {seconds * 1000:8.1f} ms   {seconds / ours:5.1f}x ours")
    print(f"  python3-dbfread / nelvas: {best['python3-dbfread'] / ours:.1f}x (goal: at least {GOAL:.0f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
