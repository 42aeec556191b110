"""What the process benchmarks share: whole processes timed in interleaved
pairs, and a report that prints each figure beside its goal and names the
goals a run missed."""
import contextlib
import os
import statistics
import subprocess
import tempfile
import time

RUNS = int(os.environ.get("NELVAS_BENCH_RUNS", "21"))  # fewer for a quick look


class Failed(Exception):
    pass


def one_cpu():
    """The processor a run pinned to one runs on: the last of those this
    process may use, the one least likely to serve the machine's interrupts."""
    return {max(os.sched_getaffinity(0))}


@contextlib.contextmanager
def on_one_processor(pinned=True):
    """While it lasts, this benchmark runs on one_cpu() alone, and so does
    every process it starts, which inherits that, as taskset would pin each:
    without a taskset process before each run, whose own start (about 0.8 ms,
    most of a small table's run) would count on both sides of every pair.
    With `pinned` false it changes nothing."""
    everything = os.sched_getaffinity(0)
    if pinned:
        os.sched_setaffinity(0, one_cpu())
    try:
        yield
    finally:
        os.sched_setaffinity(0, everything)


def run(command, cwd, stdout=subprocess.DEVNULL, cpus=None):
    """Seconds and peak resident kilobytes of one whole process, on the
    processors `cpus` when given (as taskset pins it, without a process more)."""
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    with tempfile.TemporaryFile() as errors:  # a file, which never fills as a pipe does
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd, stdout=stdout, stderr=errors, preexec_fn=pin)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        said = errors.read().decode(errors="replace")
    if process.returncode != 0:
        raise Failed(f"{' '.join(command)} failed ({process.returncode}): {said}")
    return seconds, usage.ru_maxrss, said


def peak_kilobytes(command, cwd):
    """The peak resident size of `command`, as GNU time measures it: its own
    small process starts the command, so that the figure holds nothing of
    this interpreter's memory (a child's peak counts what it shared before
    its exec)."""
    with tempfile.NamedTemporaryFile(mode="r") as said:
        run(["/usr/bin/time", "-f", "%M", "-o", said.name] + command, cwd)
        return int(said.read().split()[-1])


def interleaved(ours, theirs, runs=RUNS):
    """Pairs of (ours, theirs) measurements; each side a function giving one.
    Which side goes first alternates from pair to pair. The files written
    before are flushed first, so that neither side waits for their writeback."""
    os.sync()
    pairs = []
    for n in range(runs):
        if n % 2 == 0:
            a = ours()
            b = theirs()
        else:
            b = theirs()
            a = ours()
        pairs.append((a, b))
    return pairs


class Report:
    def __init__(self):
        self.missed = []

    def row(self, name, ours_ms, versus, theirs_ms, ratio, goal, unit="ms"):
        verdict = "(no goal: for reference)"
        if goal is not None:
            verdict = f"goal <= {goal:.1f}x  " + ("met" if ratio <= goal else "MISSED")
            if ratio > goal:
                self.missed.append(name)
        print(f"  {name:<34} {ours_ms:9.1f} {unit}  {versus:<22} {theirs_ms:9.1f} {unit}  {ratio:5.2f}x  {verdict}")

    def timed_row(self, name, pairs, versus, goal):
        ours = statistics.median(a for a, _ in pairs) * 1000
        theirs = statistics.median(b for _, b in pairs) * 1000
        self.row(name, ours, versus, theirs, statistics.median(a / b for a, b in pairs), goal)


def seconds(command, cwd, before=None, stdout=subprocess.DEVNULL, cpus=None):
    def once():
        if before:
            before()
        return run(command, cwd, stdout, cpus)[0]
    return once


def finish(report):
    """The line naming the missed goals, and the exit code: 1 when one was missed."""
    print("goals missed: " + (", ".join(report.missed) if report.missed else "none"))
    return 1 if report.missed else 0
