"""git's merge driver on full tables, as whole processes: nelvas-table merge
of three 65,535-record tables (both sides drilled apart, each with pairs
removed and others added) against an export of one of them, the runs of
the two interleaved so that a busy machine slows both alike. Prints the
medians and their ratio beside the goal.

Usage: /usr/bin/python3 bench_merge_processes.py BUILD_DIR
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from word_tables import bench_word_pairs, word_table_bytes  # noqa: E402

RECORDS = 65535
RUNS = 11
CHANGED_APART = 100  # pairs removed and added on each side


# Where each side removes its pairs; neither side drills the pairs the
# other removes, so that the merge runs through without a conflict.
REMOVED_FROM = {"ours": 1000, "theirs": 30000}


def side_pairs(base, side, level_every, level_column):
    """A side drilled apart from `base`: every `level_every`-th pair one
    level up in one direction, CHANGED_APART pairs removed and as many new
    ones added at the end."""
    removed = {n for start in REMOVED_FROM.values() for n in range(start, start + CHANGED_APART)}
    pairs = [list(pair) for pair in base]
    for n in range(0, len(pairs), level_every):
        if n not in removed:
            pairs[n][level_column] = min(9, pairs[n][level_column] + 1)
    del pairs[REMOVED_FROM[side]:REMOVED_FROM[side] + CHANGED_APART]
    pairs += [(f"{side}{n}", f"Neu{side}{n}", 1, 1) for n in range(CHANGED_APART)]
    return [tuple(pair) for pair in pairs]


def write(path, pairs):
    with open(path, "wb") as out:
        out.write(word_table_bytes(pairs, width=40))


def seconds_of(command, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    process = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({process.returncode}): {process.stderr.decode(errors='replace')}")
    return seconds


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.join(sys.argv[1], "nelvas-table")
    base = bench_word_pairs(RECORDS)
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        paths = {name: os.path.join(scratch, name + ".dbf") for name in ("base", "ours", "theirs", "ours-kept")}
        write(paths["base"], base)
        write(paths["ours-kept"], side_pairs(base, "ours", 10, 2))
        write(paths["theirs"], side_pairs(base, "theirs", 7, 3))
        merges, exports = [], []
        for _ in range(RUNS):
            shutil.copyfile(paths["ours-kept"], paths["ours"])  # untimed: each merge starts from our table
            merges.append(seconds_of([tool, "merge", paths["base"], paths["ours"], paths["theirs"]]))
            exports.append(seconds_of([tool, "export", paths["base"]]))
        merge, export = statistics.median(merges), statistics.median(exports)
        print(f"merge of three {RECORDS}-record tables, whole processes (medians of {RUNS}, interleaved):")
        print(f"  nelvas-table export of one: {export * 1000:8.1f} ms")
        print(f"  nelvas-table merge:         {merge * 1000:8.1f} ms   ratio to export {merge / export:5.2f}x "
              f"(goal: at most 3x)")


if __name__ == "__main__":
    main()
