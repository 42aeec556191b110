"""nelvas-table spell on a 65,535-pair word table, as a whole process,
beside aspell alone checking the same entries from files: one `aspell -a`
per language, both at once, as the command runs them. The table repeats
the sample's thousand everyday pairs, so that most words are known and some
are not, as in a learner's table. aspell alone is the command's limit: the
goal is the median ratio of interleaved pairs of runs against it, printed
beside the figure; the last line names the goals this run missed, and the
exit code is 1 when it missed any.

Usage: /usr/bin/python3 bench_spell_processes.py BUILD_DIR
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "python"))
from paired_runs import Report, finish, interleaved  # noqa: E402
from tool_helpers import program_form  # noqa: E402
from word_tables import word_table_bytes  # noqa: E402

PAIRS = 65535
RUNS = 9  # pairs of runs; each run takes about a second
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "vortaro.txt")
# The command reads the table, sends every entry and reads every answer
# back through one poll loop, where aspell alone only reads a file: a
# quarter more than aspell's own time is that work's share, measured
# between 1.13x and 1.48x on a loaded machine.
GOAL_RATIO = 1.5
GOAL_SECONDS = 5.0  # "a few seconds" for the largest table


def sample_pairs():
    with open(SAMPLE, encoding="utf-8") as sample:
        lines = sample.read().splitlines()[1:]  # the first line names the columns
    return [tuple(line.split("\t")[:2]) for line in lines if "\t" in line]


def seconds_of(command, stdin=None, ok=(0,)):
    start = time.perf_counter()
    process = subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if process.returncode not in ok:
        sys.exit(f"{' '.join(command)} failed ({process.returncode}): {process.stderr.decode(errors='replace')}")
    return seconds


def aspell_alone(words_by_language):
    """Seconds until every language's aspell has checked its words."""
    start = time.perf_counter()
    checkers = []
    for language, path in words_by_language:
        with open(path, "rb") as words:
            checkers.append(subprocess.Popen(
                ["aspell", "-a", f"--lang={language}", "--encoding=utf-8", "--sug-mode=fast"],
                stdin=words, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
    for checker in checkers:
        _, said = checker.communicate()
        if checker.returncode != 0:
            sys.exit(f"aspell failed ({checker.returncode}): {said.decode(errors='replace')}")
    return time.perf_counter() - start


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("aspell") is None:
        print("aspell is not installed (Debian packages aspell, aspell-eo, aspell-de): no spelling benchmark")
        return
    tool = os.path.join(sys.argv[1], "nelvas-table")
    sample = sample_pairs()
    pairs = [sample[k % len(sample)] for k in range(PAIRS)]
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        table = os.path.join(scratch, "vortoj.dbf")
        with open(table, "wb") as out:
            out.write(word_table_bytes([(program_form(eo).decode("cp437"), de, 1, 1) for eo, de in pairs], width=40))
        words = []
        for language, column in (("eo", 0), ("de", 1)):
            path = os.path.join(scratch, f"{language}.txt")
            with open(path, "w", encoding="utf-8") as out:
                out.write("!\n" + "".join(f"^{pair[column]}\n" for pair in pairs))
            words.append((language, path))
        pairs_of_runs = interleaved(lambda: seconds_of([tool, "spell", table], ok=(0, 1)),
                                    lambda: aspell_alone(words), runs=RUNS)
        print(f"spelling {PAIRS} pairs, whole processes, medians of {RUNS} interleaved pairs of runs:")
        report = Report()
        report.timed_row("nelvas-table spell", pairs_of_runs, "aspell alone, both at once", GOAL_RATIO)
        median_seconds = statistics.median(ours for ours, _ in pairs_of_runs)
        met = median_seconds <= GOAL_SECONDS
        print(f"  {'nelvas-table spell, whole table':<34} {median_seconds:9.2f} s   "
              f"goal <= {GOAL_SECONDS:.1f} s  " + ("met" if met else "MISSED"))
        if not met:
            report.missed.append("nelvas-table spell within a few seconds")
        return finish(report)


if __name__ == "__main__":
    sys.exit(main())
