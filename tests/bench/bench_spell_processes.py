"""nelvas-table spell as a whole process, beside aspell alone over the same
entries from files, on tables of realistic words (realistic_words.py) at
65,535, 8,192 and 1,000 pairs, with all processors and pinned to one:

- with few unknown words (one entry in two hundred misspelt), against
  `aspell list`, one per language, both at once: finding the unknown words
  is the work, and aspell's own check is its pace;
- with 3% of the entries holding an unknown word (a German noun written
  small, an Esperanto word with a letter doubled), against `aspell -a
  --sug-mode=fast` over the same entries, one per language, both at once:
  the suggestions are the work, and spell asks them once per distinct
  unknown word, spread over the processors. On one processor there is
  nothing to spread: the goal there is aspell's own pace.

Beside each, the least that aspell itself must do for spell's answers:
`aspell list`, then `aspell -a --sug-mode=fast` over the distinct unknown
words, one language after the other's start as spell does. Where nothing is
left to spread (one processor) or aspell's own start is most of the time
(1,000 pairs: it starts in 5 ms, and the suggestions of a few words cost
as much again, which `aspell list` never makes), the goal is that floor;
elsewhere it is both.

With all processors, spell is also held against aspell's processor time
for the same work spread evenly over them, for reference: the least that
any way of asking aspell could take on this machine.

Every figure is the median ratio of interleaved pairs of runs, printed
beside its goal; the last line names the goals this run missed, and the
exit code is 1 when it missed any.

For a quick look, NELVAS_BENCH_SIZES (say "8192") and NELVAS_BENCH_CPUS
("all" or "one") keep only those rows, as in bench_goals.py.

Usage: /usr/bin/python3 bench_spell_processes.py BUILD_DIR
"""
import os
import random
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
from realistic_words import lists_installed, realistic_pairs  # noqa: E402
from tool_helpers import program_form  # noqa: E402
from word_tables import word_table_bytes  # noqa: E402

SIZES = (65535, 8192, 1000)
RUNS = int(os.environ.get("NELVAS_BENCH_RUNS", "9"))  # pairs of runs; the largest takes a second
# spell reads the table and hands aspell its distinct entries, many a line,
# without suggestions: aspell list's own check, and the table's reading
# and the answers' beside it.
GOAL_FINDING = 1.5
# The suggestions, spread over the processors, against one aspell a
# language; on one processor no more than aspell's own time.
GOAL_SUGGESTING = 0.5
GOAL_FLOOR = 1.5  # the reading of the table, the answers read back and a second aspell's start beside aspell's work
SMALLEST_WITH_ISSUE_GOALS = 8192
GOAL_SECONDS = 5.0  # "a few seconds" for the largest table
FEW_UNKNOWN = 0.01  # of the pairs, one side each: half a percent of the entries
SOME_UNKNOWN = 0.06  # of the pairs: 3% of the entries


def misspelt(pair, rng):
    """The pair with one word unknown to the dictionaries: the German noun
    written small, or a letter of the Esperanto word doubled."""
    eo, de, level_de, level_ed = pair
    if rng.random() < 0.5 and any(word[:1].isupper() for word in de.split()):
        de = " ".join(word.lower() if word[:1].isupper() else word for word in de.split())
    else:
        words = eo.split()
        last = words[-1]
        at = rng.randrange(len(last))
        words[-1] = last[:at + 1] + last[at] + last[at + 1:]
        eo = " ".join(words)
    return (eo, de, level_de, level_ed)


def pairs_with_unknown(count, share, seed):
    rng = random.Random(seed)
    return [misspelt(pair, rng) if rng.random() < share else pair for pair in realistic_pairs(count, seed)]


def pinned(command, one_cpu):
    return ["taskset", "-c", str(max(os.sched_getaffinity(0))), *command] if one_cpu else command


def seconds_of(command, ok=(0,)):
    start = time.perf_counter()
    process = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if process.returncode not in ok:
        sys.exit(f"{' '.join(command)} failed ({process.returncode}): {process.stderr.decode(errors='replace')}")
    return seconds


def aspell_alone(commands, one_cpu):
    """Seconds until every language's aspell has read its file."""
    start = time.perf_counter()
    checkers = []
    for command, path in commands:
        with open(path, "rb") as words:
            checkers.append(subprocess.Popen(pinned(command, one_cpu), stdin=words, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE))
    for checker in checkers:
        _, said = checker.communicate()
        if checker.returncode != 0:
            sys.exit(f"aspell failed ({checker.returncode}): {said.decode(errors='replace')}")
    return time.perf_counter() - start


def write_case(scratch, name, pairs):
    """The table, and each language's entries as aspell list and aspell -a read them."""
    table = os.path.join(scratch, f"{name}.dbf")
    with open(table, "wb") as out:
        out.write(word_table_bytes([(program_form(eo).decode("cp437"), de, 1, 1) for eo, de, _, _ in pairs], width=40))
    files = {}
    for language, column in (("eo", 0), ("de", 1)):
        plain = os.path.join(scratch, f"{name}-{language}.txt")
        with open(plain, "w", encoding="utf-8") as out:
            out.write("".join(f"{pair[column]}\n" for pair in pairs))
        piped = os.path.join(scratch, f"{name}-{language}.pipe")
        with open(piped, "w", encoding="utf-8") as out:
            out.write("!\n" + "".join(f"^{pair[column]}\n" for pair in pairs))
        files[language] = (plain, piped)
    return table, files


def unknown_words(tool, table):
    """Each language's distinct unknown words, as spell finds them."""
    out = subprocess.run([tool, "spell", table], capture_output=True, text=True).stdout
    words = {"eo": [], "de": []}
    for line in out.splitlines():
        _, language, word = line.split("\t")[:3]
        if word not in words[language]:
            words[language].append(word)
    return out.count("\n"), words


def floor_commands(scratch, name, files, words):
    """aspell list over every entry, then aspell -a over the distinct unknown words, per language."""
    commands = []
    for language, (plain, _) in files.items():
        unknown = os.path.join(scratch, f"{name}-{language}.unknown")
        with open(unknown, "w", encoding="utf-8") as out:
            out.write("!\n" + "".join(f"^{word}\n" for word in words[language]))
        commands.append([(["aspell", "list", f"--lang={language}", "--encoding=utf-8"], plain),
                         (["aspell", "-a", f"--lang={language}", "--encoding=utf-8", "--sug-mode=fast"], unknown)])
    return commands


def aspell_floor(commands, one_cpu):
    """Seconds until each language has had its list, then its suggestions."""
    start = time.perf_counter()
    running = []
    for steps in commands:
        script = " && ".join(f"{' '.join(pinned(command, one_cpu))} <{path} >/dev/null" for command, path in steps)
        running.append(subprocess.Popen(["sh", "-c", script], stderr=subprocess.PIPE))
    for process in running:
        _, said = process.communicate()
        if process.returncode != 0:
            sys.exit(f"aspell failed ({process.returncode}): {said.decode(errors='replace')}")
    return time.perf_counter() - start


def aspell_processor_time(commands):
    """Processor seconds of aspell's own work for spell's answers: aspell
    list over every entry and the suggestions over the distinct unknown
    words, one process after the other."""
    busy = 0.0
    for steps in commands:
        for command, path in steps:
            with open(path, "rb") as words:
                process = subprocess.Popen(command, stdin=words, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                _, status, usage = os.wait4(process.pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"{' '.join(command)} failed")
            busy += usage.ru_utime + usage.ru_stime
    return busy


def processor_floor_row(report, name, spell_seconds, floor):
    """spell beside aspell's processor time spread evenly over the processors
    this run may use: the least any way of asking aspell could take here.
    For reference: where aspell's own work is far more than its list, no
    order of the work brings spell near `aspell list`."""
    processors = len(os.sched_getaffinity(0))
    least = statistics.median(aspell_processor_time(floor) for _ in range(3)) / processors
    report.row(name + ", processor floor", spell_seconds * 1000, f"aspell time / {processors} CPUs", least * 1000,
               spell_seconds / least, None)


def measure(report, tool, table, files, floor, size, one_cpu, finding):
    where = "one CPU" if one_cpu else "all CPUs"
    with_issue_goal = not one_cpu and size >= SMALLEST_WITH_ISSUE_GOALS
    if finding:
        commands = [(["aspell", "list", f"--lang={lang}", "--encoding=utf-8"], plain)
                    for lang, (plain, _) in files.items()]
        versus, goal = "aspell list, both", GOAL_FINDING
        name = f"spell, few unknown, {size}, {where}"
    else:
        commands = [(["aspell", "-a", f"--lang={lang}", "--encoding=utf-8", "--sug-mode=fast"], piped)
                    for lang, (_, piped) in files.items()]
        versus, goal = "aspell -a fast, both", GOAL_SUGGESTING
        name = f"spell, 3% unknown, {size}, {where}"
    spell = lambda: seconds_of(pinned([tool, "spell", table], one_cpu), ok=(0, 1))
    pairs = interleaved(spell, lambda: aspell_alone(commands, one_cpu), runs=RUNS)
    report.timed_row(name, pairs, versus, goal if with_issue_goal else None)
    report.timed_row(name + ", floor", interleaved(spell, lambda: aspell_floor(floor, one_cpu), runs=RUNS),
                     "list + suggestions", GOAL_FLOOR)
    if not one_cpu:
        processor_floor_row(report, name, statistics.median(ours for ours, _ in pairs), floor)
    return statistics.median(ours for ours, _ in pairs)


def chosen_sizes():
    """The sizes NELVAS_BENCH_SIZES keeps (say "8192,65535"), else all."""
    value = os.environ.get("NELVAS_BENCH_SIZES")
    return SIZES if not value else [size for size in SIZES if str(size) in value.split(",")]


def chosen_processors():
    """Whether with all processors, pinned to one, or both, as NELVAS_BENCH_CPUS ("all", "one") keeps."""
    value = os.environ.get("NELVAS_BENCH_CPUS")
    return [one for one in (False, True) if not value or ("one" if one else "all") in value.split(",")]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("aspell") is None or not lists_installed():
        print("aspell or the word lists are not installed (Debian packages aspell, aspell-eo, aspell-de, "
              "wesperanto, wngerman): no spelling benchmark")
        return 1
    tool = os.path.join(sys.argv[1], "nelvas-table")
    report = Report()
    print(f"spelling realistic words, whole processes, medians of {RUNS} interleaved pairs of runs:")
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        for size in chosen_sizes():
            for finding, share in ((True, FEW_UNKNOWN), (False, SOME_UNKNOWN)):
                name = f"{size}-{share}"
                table, files = write_case(scratch, name, pairs_with_unknown(size, share, size))
                lines, words = unknown_words(tool, table)
                floor = floor_commands(scratch, name, files, words)
                print(f"  {size} pairs: {lines} unknown words ({100 * lines / size / 2:.1f}% of the entries), "
                      f"{len(words['eo'])} + {len(words['de'])} distinct")
                for one_cpu in chosen_processors():
                    median_seconds = measure(report, tool, table, files, floor, size, one_cpu, finding)
                    if size == SIZES[0] and not one_cpu and not finding:
                        met = median_seconds <= GOAL_SECONDS
                        print(f"  {'spell, the largest table':<34} {median_seconds:9.2f} s   "
                              f"goal <= {GOAL_SECONDS:.1f} s  " + ("met" if met else "MISSED"))
                        if not met:
                            report.missed.append("spell within a few seconds")
    return finish(report)


if __name__ == "__main__":
    sys.exit(main())
