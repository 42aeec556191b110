"""due per word on a 65,535-pair word table with a review log of 1,000,000
lines (ten years of heavy use), as whole processes in interleaved pairs of
runs against their peers:

- `nelvas-table due --words` against `nelvas-table export` of the table
  plus `wc -l` of the log: reading the table and the log is the work, and
  these two read them as fast as a program can (goal 2x);
- its peak resident size with the million lines against that with a
  hundredth of them: bounded by the pairs, not the log (goal 1.2x);
- `nelvas --due` in a pseudo-terminal, from its start to its first question,
  against the plain start-up to the main menu plus `wc -l` of the log
  (goal 1.3x).

Each goal is printed beside its figure; the last line names the goals this
run missed, and the exit code is 1 when it missed any.

Usage: /usr/bin/python3 bench_due_processes.py BUILD_DIR
"""
import datetime
import os
import random
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "python"))
from paired_runs import RUNS, Failed, Report, finish, interleaved, run, seconds  # noqa: E402
from pty_terminal import PtyTerminal  # noqa: E402
from word_tables import bench_word_pairs, write_bench_table  # noqa: E402

PAIRS = 65535
LINES = 1_000_000
DAYS = 3650
HEADER = "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after\n"


def write_log(path, lines, seed=7):
    """`lines` verdicts on random pairs of the bench table, spread evenly
    over ten years up to yesterday, in time order."""
    rng = random.Random(seed)
    pairs = bench_word_pairs(PAIRS)
    first = datetime.date.today() - datetime.timedelta(days=DAYS)
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEADER)
        written = 0
        for day in range(DAYS):
            stamp = (first + datetime.timedelta(days=day)).isoformat() + "T19:30:00+01:00\tvortoj.dbf\t"
            today = lines * (day + 1) // DAYS - written
            chunk = []
            for _ in range(today):
                esperanto, german, _, _ = pairs[rng.randrange(PAIRS)]
                level = rng.randrange(1, 9)
                right = rng.random() < 0.85
                chunk.append(f"{stamp}{esperanto}\t{german}\t{'D->E' if rng.random() < 0.5 else 'E->D'}\t"
                             f"{'right' if right else 'wrong'}\tnormal\t{level}\t"
                             f"{level + 1 if right else max(1, level - 1)}\n")
            out.write("".join(chunk))
            written += today


def tool_rows(report, tool, scratch, small):
    due = seconds([tool, "due", "vortoj.dbf", "--words"], scratch)
    peer = seconds(["sh", "-c", f"'{tool}' export vortoj.dbf >/dev/null && wc -l nelvas-reviews.tsv >/dev/null"],
                   scratch)
    report.timed_row("due --words", interleaved(due, peer), "export + wc -l", 2.0)
    large = run([tool, "due", "vortoj.dbf", "--words"], scratch)[1]
    little = run([tool, "due", "vortoj.dbf", "--words"], small)[1]
    report.row("peak resident size of due --words", large / 1024, f"the same, {LINES // 100} lines",
               little / 1024, large / little, 1.2, unit="MB")


def trainer_seconds(trainer, scratch, due):
    """Seconds from the trainer's start to its first question (with --due)
    or to its main menu (without): the greeting's key is sent at once."""
    def once():
        start = time.perf_counter()
        with PtyTerminal([trainer] + (["--due"] if due else []) + ["vortoj.dbf"], cwd=scratch) as term:
            term.wait_for("Presu ian klavon !!!", timeout=60)
            term.send("x")
            if due:
                term.wait_for(lambda t: t.line(20) == "?:", timeout=60)
            else:
                term.wait_for(lambda t: t.line(22) == "8) FINU", timeout=60)
            elapsed = time.perf_counter() - start
            term.send("#\r" if due else "")
            term.wait_for(lambda t: t.line(22) == "8) FINU", timeout=60)
            term.send("8")
            term.wait_exit(timeout=60)
        return elapsed
    return once


def trainer_rows(report, trainer, scratch):
    plain = trainer_seconds(trainer, scratch, False)
    count = seconds(["wc", "-l", "nelvas-reviews.tsv"], scratch)
    pairs = interleaved(trainer_seconds(trainer, scratch, True), lambda: plain() + count(), runs=max(5, RUNS // 2))
    report.timed_row("nelvas --due to its first question", pairs, "start-up + wc -l", 1.3)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    report = Report()
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        small = os.path.join(scratch, "small")
        os.mkdir(small)
        try:
            for folder, lines in ((scratch, LINES), (small, LINES // 100)):
                write_bench_table(os.path.join(folder, "vortoj.dbf"), PAIRS)
                write_log(os.path.join(folder, "nelvas-reviews.tsv"), lines)
            print(f"due on a table of {PAIRS} pairs with a review log of {LINES} lines, whole processes, "
                  f"medians of interleaved pairs ({RUNS}):")
            tool_rows(report, os.path.join(build, "nelvas-table"), scratch, small)
            trainer_rows(report, os.path.join(build, "nelvas"), scratch)
        except Failed as failure:
            print(f"the benchmark could not run: {failure}")
            return 1
    return finish(report)


if __name__ == "__main__":
    sys.exit(main())
