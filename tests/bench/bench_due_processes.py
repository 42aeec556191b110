"""due per word on a 65,535-pair word table with a review log of 1,000,000
lines (ten years of heavy use), as whole processes in interleaved pairs of
runs against their peers, with every processor and again pinned to one
(the benchmark itself and so both sides of each pair,
see paired_runs.on_one_processor):

- `nelvas-table due --words` against `nelvas-table export` of the table
  plus `wc -l` of the log: reading the table and the log is the work, and
  these two read them as fast as a program can (goal 2x). Timed as a
  learner meets it on a second and later run, when the checkpoint of the
  log in the cache folder (reviews/schedule_reading.h) spares the parsing
  of the lines before it; the first run, which reads the whole log and
  writes the checkpoint, is shown beside it for reference (cold);
- its peak resident size with the million lines against that with a
  hundredth of them, cold and from the checkpoint: bounded by the pairs,
  not the log (goal 1.2x);
- `nelvas --due` in a pseudo-terminal, from its start to its first question,
  against the plain start-up to the main menu plus `wc -l` of the log
  (goal 1.3x), on a second and later run; the first beside it.
- both again "after a session": before each run the log grows by a
  session's answers, as a learner's next day finds it, so that the bytes
  the checkpoint knows are checked by their fingerprint (the whole log
  read once, as `wc -l` reads it) before the new lines are read; the same
  goals.

The cache folder is the benchmark's own (XDG_CACHE_HOME in its scratch
folder). A learner's log was last written by the session before, not a
moment ago: the benchmark lets the logs it wrote settle for a few seconds
before the first run, as a checkpoint trusts the times of a log left
unchanged for seconds only (reviews/schedule_reading.h); a checkpoint of a
log just written is checked byte by byte instead. Each goal is printed beside its figure; the last line names the
goals this run missed, and the exit code is 1 when it missed any.

Usage: /usr/bin/python3 bench_due_processes.py BUILD_DIR
"""
import datetime
import os
import random
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "python"))
from paired_runs import RUNS, Failed, Report, finish, interleaved, on_one_processor, peak_kilobytes, run, seconds  # noqa: E402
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


SETTLING_SECONDS = 3  # a log left unchanged this long is settled (2 s), with a second to spare


class Setting:
    """All processors or one, and how its rows are named."""

    def __init__(self, one_cpu):
        self.one_cpu = one_cpu

    def name(self, row):
        return f"{row}{' [one CPU]' if self.one_cpu else ''}"


def append_a_session(scratch, answers=30):
    """The log as the learner's next day finds it: a session has appended
    its answers (here the last ones again) since the checkpoint was made,
    so the log is longer and newer than the checkpoint knows."""
    path = os.path.join(scratch, "nelvas-reviews.tsv")
    with open(path, "rb") as log:
        log.seek(-8192, os.SEEK_END)
        tail = log.read().splitlines(keepends=True)[-answers:]
    with open(path, "ab") as log:
        log.write(b"".join(tail))


def forget_checkpoints():
    shutil.rmtree(os.environ["XDG_CACHE_HOME"], ignore_errors=True)


def tool_rows(report, setting, tool, scratch, small):
    due_command = [tool, "due", "vortoj.dbf", "--words"]
    peer = seconds(["sh", "-c", f"'{tool}' export vortoj.dbf >/dev/null && "
                                                f"wc -l nelvas-reviews.tsv >/dev/null"], scratch)
    run(due_command, scratch)  # the first run writes the checkpoint
    report.timed_row(setting.name("due --words"), interleaved(seconds(due_command, scratch), peer), "export + wc -l",
                     2.0)
    report.timed_row(setting.name("due --words, after a session"), interleaved(
        seconds(due_command, scratch, before=lambda: append_a_session(scratch)), peer), "export + wc -l", 2.0)
    report.timed_row(setting.name("due --words, cold"), interleaved(
        seconds(due_command, scratch, before=forget_checkpoints), peer), "export + wc -l", None)
    if setting.one_cpu:
        return  # the memory is that of all processors' run, or less
    little = peak_kilobytes(due_command, small)
    forget_checkpoints()
    cold = peak_kilobytes(due_command, scratch)
    warm = peak_kilobytes(due_command, scratch)
    for name, large in (("peak size of due, cold", cold), ("peak size of due --words", warm)):
        report.row(name, large / 1024, f"the same, {LINES // 100} lines", little / 1024, large / little, 1.2,
                   unit="MB")


def trainer_seconds(setting, trainer, scratch, due, before=None):
    """Seconds from the trainer's start to its first question (with --due)
    or to its main menu (without): the greeting's key is sent at once."""
    def once():
        if before:
            before()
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


def trainer_rows(report, setting, trainer, scratch):
    plain = trainer_seconds(setting, trainer, scratch, False)
    count = seconds(["wc", "-l", "nelvas-reviews.tsv"], scratch)
    runs = max(5, RUNS // 2)
    trainer_seconds(setting, trainer, scratch, True)()  # the first run writes the checkpoint
    report.timed_row(setting.name("nelvas --due, first question"), interleaved(
        trainer_seconds(setting, trainer, scratch, True), lambda: plain() + count(), runs=runs),
        "start-up + wc -l", 1.3)
    report.timed_row(setting.name("nelvas --due, after a session"), interleaved(
        trainer_seconds(setting, trainer, scratch, True, before=lambda: append_a_session(scratch)),
        lambda: plain() + count(), runs=runs), "start-up + wc -l", 1.3)
    report.timed_row(setting.name("nelvas --due, cold"), interleaved(
        trainer_seconds(setting, trainer, scratch, True, before=forget_checkpoints), lambda: plain() + count(),
        runs=runs), "start-up + wc -l", None)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    report = Report()
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        os.environ["XDG_CACHE_HOME"] = os.path.join(scratch, "cache")  # the checkpoints, for every process started
        small = os.path.join(scratch, "small")
        os.mkdir(small)
        try:
            for folder, lines in ((scratch, LINES), (small, LINES // 100)):
                write_bench_table(os.path.join(folder, "vortoj.dbf"), PAIRS)
                write_log(os.path.join(folder, "nelvas-reviews.tsv"), lines)
            time.sleep(SETTLING_SECONDS)
            print(f"due on a table of {PAIRS} pairs with a review log of {LINES} lines, whole processes, "
                  f"medians of interleaved pairs ({RUNS}; load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores):")
            for setting in (Setting(False), Setting(True)):
                with on_one_processor(setting.one_cpu):
                    tool_rows(report, setting, os.path.join(build, "nelvas-table"), scratch, small)
                    trainer_rows(report, setting, os.path.join(build, "nelvas"), scratch)
        except Failed as failure:
            print(f"the benchmark could not run: {failure}")
            return 1
    return finish(report)


if __name__ == "__main__":
    sys.exit(main())
