"""The programs against their limits and peers, as whole processes, on
tables of 65,535, 8,192 and 1,000 pairs of realistic words
(realistic_words.py) and a journal of ten years of several runs a day, with
every processor and again pinned to one (the benchmark itself and so both
sides of each pair, see paired_runs.on_one_processor):

- nelvas-table check and export against pgdbf (Debian's dBASE to SQL
  converter, which reads the whole file and writes every record) and
  against `cat TABLE`, the read alone;
- import, stats, due and dedupe --dry-run against export of the same table,
  import also with both pinned to one processor (os.sched_setaffinity, as
  taskset does);
  dedupe also against plain_rewrite_floor, the least any safe rewrite does
  (read, write, sync, rename, sync the directory), and for reference
  against rewrite_floor, which dedupes as it rewrites;
- edit of one record on a table of 65,535 records against the same edit on
  one of 1,000, time and peak memory;
- merge of three tables of 65,535 pairs (git's merge driver: both sides
  drilled apart, each with pairs removed and others added) against export
  of one;
- the trainer, started in a pseudo-terminal: its start-up until the
  greeting's key prompt and one look-up until its result, against
  pread_loop_floor, one pread per record counting or searching the same.

Each goal holds at every size, but where a process's start alone forbids it
at 1,000 pairs: there check and export take 0.9x pgdbf (`/bin/true` alone
is 0.72x of pgdbf), the trainer starts within 1.3x the pread loop (the dynamic
loader's start-up of a process is most of it), and due's read of the ten-year journal, the same whatever
the table, is shown for reference.

due keeps what the ten-year journal told in the cache folder (the
benchmark's own), as on a learner's second and later runs: the first due,
which checks that due finds nothing amiss in the journal, writes it.

Every figure is the median of interleaved runs: each run of one side is
followed by one of the other, so a busy machine slows both alike, and the
ratio is the median of the ratios of the pairs. Each goal is printed beside
its figure; the last line names the goals this run missed, and the exit
code is 1 when it missed any.

Usage: /usr/bin/python3 bench_goals.py BUILD_DIR

For a quick look at some rows, NELVAS_BENCH_SIZES (say "1000,8192"),
NELVAS_BENCH_CPUS ("all" or "one") and NELVAS_BENCH_PARTS (of "tool",
"merge", "edit", "trainer") keep only those; NELVAS_BENCH_RUNS sets the
pairs of runs. `make bench` runs them all.
"""
import datetime
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from paired_runs import RUNS, Failed, Report, interleaved, on_one_processor, peak_kilobytes, run, seconds  # noqa: E402
from realistic_words import lists_installed, realistic_pairs, write_pair_list  # noqa: E402

RECORDS = 65535
SIZES = (65535, 8192, 1000)
SMALL_RECORDS = 1000
JOURNAL_YEARS = 10

# Goals at 1,000 pairs where a process's start is most of the time.
SMALL_GOALS = {"check": 0.9, "export": 0.9, "trainer start-up": 1.3, "due": None}


def goal_of(row, size, goal):
    return SMALL_GOALS.get(row, goal) if size == SMALL_RECORDS else goal


class Setting:
    """One size and processor setting, and how its rows are named."""

    def __init__(self, size, one_cpu):
        self.size = size
        self.one_cpu = one_cpu

    def name(self, row):
        return f"{row} [{self.size}{', one CPU' if self.one_cpu else ''}]"

    def row(self, report, row, pairs, versus, goal):
        report.timed_row(self.name(row), pairs, versus, goal_of(row, self.size, goal))


def write_journal(path, table_name, years):
    """Several runs a day (two to five) for `years` years up to yesterday,
    each drilling a few levels in one direction or both."""
    rng = random.Random(7)
    header = "start\tend\ttable\t" + "\t".join(
        f"{d}_{f}" for d in ("de", "ed") for f in ["right", "wrong", "levels"] + [str(k) for k in range(10)])
    today = datetime.date.today()
    lines = [header]
    for back in range(365 * years, 0, -1):
        day = today - datetime.timedelta(days=back)
        for hour in sorted(rng.sample(range(7, 23), rng.randint(2, 5))):
            start = f"{day.isoformat()}T{hour:02d}:{rng.randrange(60):02d}:00+01:00"
            end = f"{day.isoformat()}T{hour:02d}:59:00+01:00"
            fields = [start, end, table_name]
            for _ in range(2):
                drilled = rng.sample(range(1, 10), rng.randint(0, 3))
                fields += [str(rng.randrange(60)), str(rng.randrange(20)),
                           ",".join(str(k) for k in sorted(drilled)) or "-"]
                fields += [str(RECORDS // 10)] * 10
            lines.append("\t".join(fields))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


class Trainer:
    """One run of the trainer in an 80x25 pseudo-terminal."""

    def __init__(self, nelvas, table, cwd):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.start = time.perf_counter()
        self.process = subprocess.Popen([nelvas, table], stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                        env=dict(os.environ, TERM="xterm"), start_new_session=True)
        os.close(slave)
        self.master = master
        self.seen = b""

    def wait_for(self, text):
        """Seconds since the start when `text` has come out (after what came before)."""
        deadline = time.perf_counter() + 30
        while text not in self.seen:
            ready = select.select([self.master], [], [], 1)[0]
            if time.perf_counter() > deadline or not ready and self.process.poll() is not None:
                raise Failed(f"the trainer never wrote {text!r}")
            if not ready:
                continue  # a read now would wait past the deadline
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                chunk = b""
            if not chunk and self.process.poll() is not None:
                raise Failed(f"the trainer ended before it wrote {text!r}")
            self.seen += chunk
        when = time.perf_counter()
        self.seen = self.seen[self.seen.index(text) + len(text):]
        return when

    def type(self, keys):
        os.write(self.master, keys)
        return time.perf_counter()

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            while select.select([self.master], [], [], 2)[0] and os.read(self.master, 65536):
                pass
        except OSError:
            pass
        self.process.wait(timeout=10)
        os.close(self.master)


def trainer_start_up(nelvas, table, cwd):
    trainer = Trainer(nelvas, table, cwd)
    shown = trainer.wait_for(b"Presu ian klavon")
    trainer.end()
    return shown - trainer.start


def trainer_look_up(nelvas, table, cwd, term):
    """Seconds from the Enter after `term` until the result's bell (the
    matches fill less than a page, so the bell ends the whole walk)."""
    trainer = Trainer(nelvas, table, cwd)
    trainer.wait_for(b"Presu ian klavon")
    for key, screen in ((b" ", b"1) Demandu"), (b"1", b"3) Traduku"), (b"3", b"(E)-D"), (b"D", b"fontvorto")):
        trainer.type(key)
        trainer.wait_for(screen)
    trainer.type(term.encode())
    trainer.wait_for(term.encode())
    sent = trainer.type(b"\r")
    found = trainer.wait_for(b"\x07")
    trainer.end()
    return found - sent


def fold(text):
    return text.upper()


def look_up_term(pairs):
    """An ASCII piece of a German word that fewer than a page of words hold."""
    rng = random.Random(3)
    words = [fold(de) for _, de, _, _ in pairs]
    # The piece is taken from a word that was ASCII before it was folded:
    # "Fuß" folds to "FUSS", which the trainer does not find as "fuss".
    ascii_words = [fold(de) for _, de, _, _ in pairs if de.isascii()]
    while True:
        word = rng.choice(ascii_words)
        if len(word) < 8:
            continue
        term = word[2:8]
        if 1 <= sum(term in w for w in words) <= 9:
            return term.lower()


def make_table(tool, path, pair_list, scratch):
    run([tool, "new", path], scratch)
    run([tool, "import", path, pair_list, "--keep-duplicates"], scratch)


def tool_rows(report, setting, tool, floors, pgdbf, scratch, pairs, measured=True):
    table = os.path.join(scratch, "vortoj.dbf")
    pair_list = os.path.join(scratch, "vortoj.tsv")
    write_pair_list(pair_list, pairs)
    make_table(tool, table, pair_list, scratch)
    if not measured:
        return table
    with open(os.path.join(scratch, "vortoj.csv"), "wb") as listing:
        run([tool, "export", table], scratch, stdout=listing)
    cat = shutil.which("cat")
    timed = lambda command, before=None: seconds(command, scratch, before=before)

    pgdbf_run = timed([pgdbf, table])
    check = timed([tool, "check", table])
    export = timed([tool, "export", table])
    setting.row(report, "check", interleaved(check, pgdbf_run), "pgdbf", 0.8)
    setting.row(report, "check, beside the read alone", interleaved(check, timed([cat, table])), "cat TABLE", None)
    setting.row(report, "export", interleaved(export, pgdbf_run), "pgdbf", 0.8)
    setting.row(report, "export, beside the read alone", interleaved(export, timed([cat, table])), "cat TABLE", None)
    setting.row(report, "pairs (git's diff driver)", interleaved(timed([tool, "pairs", table]), export), "export", 1.2)

    target = os.path.join(scratch, "nova.dbf")

    def fresh_target():
        if os.path.exists(target):
            os.remove(target)
        run([tool, "new", target], scratch)

    def full_target():
        shutil.copyfile(table, target)

    setting.row(report, "import", interleaved(timed([tool, "import", target, "vortoj.csv"], fresh_target), export),
                "export", 2.5)
    setting.row(report, "import, every pair there already", interleaved(
        timed([tool, "import", target, "vortoj.csv"], full_target), export), "export", 2.5)
    setting.row(report, "stats", interleaved(timed([tool, "stats", table]), export), "export", 1.0)
    journal = os.path.join(scratch, "nelvas-history.tsv")
    write_journal(journal, "vortoj.dbf", JOURNAL_YEARS)
    # Without a review log due says so and weighs the levels by the journal:
    # that notice aside, it has nothing to say of the benchmark's journal.
    notices = [line for line in run([tool, "due", table], scratch)[2].splitlines() if "no review log" not in line]
    if notices:
        raise Failed("due finds lines in the benchmark's journal that are no journal lines: " + notices[0])
    setting.row(report, "due", interleaved(timed([tool, "due", table]), export), "export", 1.2)
    setting.row(report, "dedupe --dry-run", interleaved(timed([tool, "dedupe", table, "--dry-run"]), export),
                "export", 1.5)
    dedupe = timed([tool, "dedupe", target], full_target)
    setting.row(report, "dedupe", interleaved(dedupe, export), "export", 1.5)
    setting.row(report, "dedupe, beside the plain rewrite", interleaved(
        dedupe, timed([floors["plain_rewrite_floor"], target], full_target)), "plain_rewrite_floor", 1.3)
    setting.row(report, "dedupe, beside a rewrite that dedupes", interleaved(
        dedupe, timed([floors["rewrite_floor"], target], full_target)), "rewrite_floor", None)
    return table


# The pairs each side of a merge removes, where on that side (a share of
# the table), and how many it adds; neither side drills the pairs the other
# removes, so that the merge runs through without a conflict.
MERGE_SIDES = {"ours": (1 / 64, 10, 2), "theirs": (1 / 2, 7, 3)}  # removed from, every n-th drilled, level column
CHANGED_APART = 100


def side_pairs(base, side):
    """A side drilled apart from `base`: every n-th pair one level up in one
    direction, CHANGED_APART pairs (a twentieth of a small table) removed and
    as many new ones at the end."""
    changed = min(CHANGED_APART, len(base) // 20)
    starts = {name: int(len(base) * share) for name, (share, _, _) in MERGE_SIDES.items()}
    _, every, column = MERGE_SIDES[side]
    removed = {n for start in starts.values() for n in range(start, start + changed)}
    pairs = [list(pair) for pair in base]
    for n in range(0, len(pairs), every):
        if n not in removed:
            pairs[n][column] = min(9, int(pairs[n][column]) + 1)
    del pairs[starts[side]:starts[side] + changed]
    pairs += [(f"{side}{n}", f"Neu{side}{n}", 1, 1) for n in range(changed)]
    return pairs


def merge_rows(report, setting, tool, floors, scratch, pairs, table):
    tables = {}
    for side in MERGE_SIDES:
        tables[side] = os.path.join(scratch, f"{side}.dbf")
        listing = os.path.join(scratch, f"{side}.tsv")
        write_pair_list(listing, side_pairs(pairs, side))
        make_table(tool, tables[side], listing, scratch)
    ours = os.path.join(scratch, "merged.dbf")

    def fresh_ours():
        shutil.copyfile(tables["ours"], ours)

    merge = seconds([tool, "merge", table, ours, tables["theirs"]], scratch, before=fresh_ours)
    merge()  # fails the benchmark when the sides conflict
    setting.row(report, "merge of three tables", interleaved(
        merge, seconds([tool, "export", table], scratch)), "export", 3.0)
    # The merged table is written as delete writes it: what the safe rewrite
    # alone costs shows how much of the merge is the reading and joining.
    setting.row(report, "merge, beside the rewrite alone", interleaved(
        merge, seconds([floors["plain_rewrite_floor"], ours], scratch, before=fresh_ours)),
        "plain_rewrite_floor", None)


def edit_rows(report, setting, tool, scratch, pairs):
    """edit of one record of the table against the same edit of a table of
    SMALL_RECORDS: the time and memory of an edit do not grow with the table."""
    small = os.path.join(scratch, "malgranda.dbf")
    small_list = os.path.join(scratch, "malgranda.tsv")
    write_pair_list(small_list, pairs[:SMALL_RECORDS])
    make_table(tool, small, small_list, scratch)
    large = os.path.join(scratch, "vortoj.dbf")
    levels = iter(range(10**9))

    def edit(table):
        return [tool, "edit", table, "500", "--level-de", str(next(levels) % 10)]

    setting.row(report, "edit of one record, time", interleaved(
        lambda: run(edit(large), scratch)[0], lambda: run(edit(small), scratch)[0]),
        f"the same, {SMALL_RECORDS} records", 1.2)
    if setting.one_cpu:
        return  # the memory is the same on one processor
    memory = interleaved(lambda: peak_kilobytes(edit(large), scratch), lambda: peak_kilobytes(edit(small), scratch),
                         runs=5)
    ours_kb = statistics.median(a for a, _ in memory)
    theirs_kb = statistics.median(b for _, b in memory)
    report.row(setting.name("edit of one record, peak memory"), ours_kb / 1024, f"the same, {SMALL_RECORDS} records",
               theirs_kb / 1024, ours_kb / theirs_kb, 1.2, unit="MB")


def trainer_rows(report, setting, nelvas, floors, scratch, table, pairs):
    loop = [floors["pread_loop_floor"]]
    setting.row(report, "trainer start-up", interleaved(
        lambda: trainer_start_up(nelvas, table, scratch),
        seconds(loop + ["count", table], scratch)), "pread_loop_floor", 1.2)
    term = look_up_term(pairs)
    setting.row(report, f"trainer look-up of {term!r}", interleaved(
        lambda: trainer_look_up(nelvas, table, scratch, term),
        seconds(loop + ["search", table, term], scratch)), "pread_loop_floor", 1.2)


def chosen(variable, everything):
    """The settings or parts an environment variable keeps, else all of them."""
    value = os.environ.get(variable)
    return everything if not value else [item for item in everything if str(item) in value.split(",")]


def one_setting(report, setting, build, pgdbf, pairs):
    tool, nelvas = os.path.join(build, "nelvas-table"), os.path.join(build, "nelvas")
    floors = {name: os.path.join(build, "bench-floors", name)
              for name in ("pread_loop_floor", "rewrite_floor", "plain_rewrite_floor")}
    pairs = pairs[:setting.size]
    with tempfile.TemporaryDirectory(prefix="nelvas-bench-") as scratch:
        # The checkpoints of long journals and logs go to the benchmark's own
        # cache folder, never the user's.
        os.environ["XDG_CACHE_HOME"] = os.path.join(scratch, "cache")
        parts = chosen("NELVAS_BENCH_PARTS", ["tool", "merge", "edit", "trainer"])
        table = tool_rows(report, setting, tool, floors, pgdbf, scratch, pairs, "tool" in parts)
        if "merge" in parts:
            merge_rows(report, setting, tool, floors, scratch, pairs, table)
        if "edit" in parts and setting.size > SMALL_RECORDS:
            edit_rows(report, setting, tool, scratch, pairs)
        if "trainer" in parts:
            trainer_rows(report, setting, nelvas, floors, scratch, table, pairs)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    pgdbf = shutil.which("pgdbf")
    if pgdbf is None or not lists_installed() or shutil.which("taskset") is None:
        print("pgdbf, taskset or the word lists (Debian packages pgdbf, util-linux, wesperanto, wngerman) are "
              "missing: make bench-deps installs them")
        return 1
    print(f"whole processes on realistic words, medians of {RUNS} interleaved pairs of runs "
          f"(load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores), [pairs, processors]:")
    report = Report()
    pairs = realistic_pairs(RECORDS)
    try:
        for one_cpu in (False, True):
            if ("one" if one_cpu else "all") not in chosen("NELVAS_BENCH_CPUS", ["all", "one"]):
                continue
            with on_one_processor(one_cpu):
                for size in chosen("NELVAS_BENCH_SIZES", SIZES):
                    one_setting(report, Setting(size, one_cpu), build, pgdbf, pairs)
    except Failed as failure:
        print(f"the benchmark could not run: {failure}")
        return 1
    print(f"load at the end {os.getloadavg()[0]:.1f}")
    print("goals missed: " + (", ".join(report.missed) if report.missed else "none"))
    return 1 if report.missed else 0


if __name__ == "__main__":
    sys.exit(main())
