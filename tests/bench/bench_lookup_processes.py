"""Whole-process comparison of one look-up search over a 65,535-record table.

Our side: the maintenance benchmark program opens the table and runs the
look-up through the trainer's own code with scripted keys. The peer:
python3-dbfread reading the same table and making the same search, the
typed text and each German word folded the same way (a-z and the umlauts
of code page 437 to capitals) and compared as a substring.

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

# The peer, run as its own process: prints the number of matches.
DBFREAD_SEARCH = r"""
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
        ours = [program, "--search", table, SEARCH_TEXT]
        peer = ["/usr/bin/python3", "-c", DBFREAD_SEARCH, table, SEARCH_TEXT]
        our_times, peer_times = [], []
        for _ in range(RUNS):
            seconds, our_output = timed(ours)
            our_times.append(seconds)
            seconds, peer_output = timed(peer)
            peer_times.append(seconds)
    matches = int(peer_output)
    pages = int(our_output.split("=")[1])
    if pages != (matches + 9) // 10:
        print(f"the two searches disagree: {matches} matches, {pages} pages", file=sys.stderr)
        return 1
    ours_best, peer_best = min(our_times), min(peer_times)
    print(f"look-up of {SEARCH_TEXT!r} over 65535 records, {matches} matches, best of {RUNS}:")
    print(f"  nelvas process      {ours_best * 1000:8.1f} ms")
    print(f"  python3-dbfread     {peer_best * 1000:8.1f} ms")
    print(f"  dbfread / nelvas:   {peer_best / ours_best:.1f}x (goal: at least {GOAL:.0f}x)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
