"""nelvas-table import of an Anki package of 65,535 notes with 1,000,000
reviews, as a whole process, beside the Debian command sqlite3 selecting the
same notes and review rows from the same collection to a file. The import
does more than the selection: it inflates the package, decides each
direction's level from its reviews, stores the pairs in a new table and
writes each review to the review log; sqlite3 only reads the collection,
already unpacked. The goal is the median ratio of interleaved pairs of runs
against sqlite3, printed beside the figure; the last line names the goals
this run missed, and the exit code is 1 when it missed any.

Usage: /usr/bin/python3 bench_package_import.py BUILD_DIR
"""
import os
import random
import sqlite3
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from paired_runs import RUNS, Report, finish, interleaved, run  # noqa: E402

NOTES = 65535
REVIEWS = 1_000_000
GOAL_RATIO = 2.0
START_MS = 1_600_000_000_000


def write_collection(path):
    """A collection of the older layout: Basic notes of two cards each, and
    the reviews spread over the cards at random, in the order of time."""
    db = sqlite3.connect(path)
    db.executescript("""
        create table col (id integer primary key, models text);
        create table notes (id integer primary key, guid text, mid integer, mod integer, usn integer, tags text,
                            flds text, sfld integer, csum integer, flags integer, data text);
        create table cards (id integer primary key, nid integer, did integer, ord integer);
        create table revlog (id integer primary key, cid integer, usn integer, ease integer, ivl integer,
                             lastIvl integer, factor integer, time integer, type integer);
        insert into col values (1, '{"1": {"flds": [{"name": "Front", "ord": 0}, {"name": "Back", "ord": 1}]}}');
    """)
    db.executemany("insert into notes values (?, ?, 1, 0, 0, '', ?, 0, 0, 0, '')",
                   ((START_MS + n, f"g{n}", f"vorto{n}\x1f<b>Wort</b> {n}") for n in range(NOTES)))
    db.executemany("insert into cards values (?, ?, 1, ?)",
                   ((START_MS + 2 * n + o, START_MS + n, o) for n in range(NOTES) for o in (0, 1)))
    rng = random.Random(7)
    db.executemany("insert into revlog values (?, ?, 0, ?, 1, 0, 2500, 6000, 1)",
                   ((START_MS + 1000 * k, START_MS + rng.randrange(2 * NOTES), rng.choice((1, 3, 3, 3, 4)))
                    for k in range(REVIEWS)))
    db.commit()
    db.close()


def main():
    tool = os.path.join(os.path.abspath(sys.argv[1]), "nelvas-table")
    with tempfile.TemporaryDirectory() as scratch:
        collection = os.path.join(scratch, "collection.anki2")
        write_collection(collection)
        package = os.path.join(scratch, "vortoj.apkg")
        with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(collection, "collection.anki2")
            archive.writestr("media", "{}")
        table = os.path.join(scratch, "vortoj.dbf")
        log = os.path.join(scratch, "nelvas-reviews.tsv")
        selected = os.path.join(scratch, "selected.txt")

        def ours():
            for leftover in (table, log):
                if os.path.exists(leftover):
                    os.unlink(leftover)
            run([tool, "new", table], scratch)
            return run([tool, "import", table, package, "--reviews", log], scratch)[0]

        def theirs():
            with open(selected, "wb") as out:
                return run(["sqlite3", collection, "SELECT id, mid, flds FROM notes; SELECT id, cid, ease FROM revlog;"],
                           scratch, stdout=out)[0]

        pairs = interleaved(ours, theirs, max(5, RUNS // 3))
        with open(log, encoding="utf-8") as written:
            lines = sum(1 for _ in written) - 1
        print(f"nelvas-table import of an Anki package: {NOTES} notes, {REVIEWS} reviews "
              f"({lines} review lines written), {len(pairs)} interleaved pairs of runs")
        report = Report()
        report.timed_row("import .apkg (65,535 notes, 1M reviews)", pairs, "sqlite3 SELECT to a file", GOAL_RATIO)
        return finish(report)


if __name__ == "__main__":
    sys.exit(main())
