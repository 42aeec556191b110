"""nelvas-table spell on a 65,535-pair word table, as a whole process,
beside aspell alone checking the same words from a file (one `aspell -a` per
language, one after the other, as a script would run it). The table repeats
the sample's thousand everyday pairs, so that most words are known and some
are not, as in a learner's table. Prints the median times.

Usage: /usr/bin/python3 bench_spell_processes.py BUILD_DIR
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from tool_helpers import program_form  # noqa: E402
from word_tables import word_table_bytes  # noqa: E402

PAIRS = 65535
RUNS = 5
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "vortaro.txt")
GOAL_SECONDS = 5.0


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
    total = 0.0
    for language, path in words_by_language:
        with open(path, "rb") as words:
            total += seconds_of(["aspell", "-a", f"--lang={language}", "--encoding=utf-8", "--sug-mode=fast"],
                                stdin=words)
    return total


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
        alone = statistics.median(aspell_alone(words) for _ in range(RUNS))
        spell = statistics.median(seconds_of([tool, "spell", table], ok=(0, 1)) for _ in range(RUNS))
        print(f"spelling {PAIRS} pairs, whole processes (medians of {RUNS}):")
        print(f"  aspell alone, eo then de: {alone:6.2f} s")
        print(f"  nelvas-table spell:       {spell:6.2f} s   ratio to aspell alone {spell / alone:4.2f}x "
              f"(goal: at most {GOAL_SECONDS:.0f} s, a few seconds)")


if __name__ == "__main__":
    main()
