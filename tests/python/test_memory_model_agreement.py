"""due's memory model agrees with the reference implementation of FSRS:
npm's ts-fsrs 5.4.2 (installed by `make test` into the build folder), with
fuzz off, the long-term scheduler and the default weights, on generated
histories written as a review log. For every word: stability and
difficulty within 1e-4 relative, the due day exact, the recall on the day
asked for within the 4 decimals due prints."""
import datetime
import json
import os
import random
import subprocess

import pytest

from tool_helpers import BUILD, run_tool
from word_tables import word_table_bytes

TS_FSRS = os.path.join(BUILD, "npm", "node_modules", "ts-fsrs")
HEADER = "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after\n"
# Local times with their offsets; those near midnight fall on another UTC
# day, so a day counted in UTC instead of the learner's calendar shows.
CLOCKS = ["T09:15:00+00:00", "T23:50:00-08:00", "T00:10:00+13:45", "T06:30:00+05:30", "T18:00:00-03:30",
          "T00:00:00+14:00", "T23:59:59-12:00"]

# The reference: each history replayed in ts-fsrs, a review on each learner's
# day at noon UTC, so that ts-fsrs counts the learner's calendar days.
REFERENCE = r"""
const { fsrs, generatorParameters, createEmptyCard, Rating } = require(process.argv[1]);
const input = JSON.parse(require("fs").readFileSync(0, "utf8"));
const f = fsrs(generatorParameters({ enable_fuzz: false, enable_short_term: false,
                                     request_retention: input.retention }));
const noon = (day) => new Date(Date.UTC(day[0], day[1] - 1, day[2], 12));
const out = input.histories.map((history) => {
  let card = createEmptyCard(noon(history[0][0]));
  for (const [day, right] of history) card = f.next(card, noon(day), right ? Rating.Good : Rating.Again).card;
  return { stability: card.stability, difficulty: card.difficulty, due: card.due.toISOString().slice(0, 10),
           recall: f.get_retrievability(card, noon(input.on), false) };
});
process.stdout.write(JSON.stringify(out));
"""


def level_after(level, right):
    return min(level + 1, 9) if right else (level - 1 if level >= 2 else level)


def generated_histories(seed, count):
    """Histories of (date, right): first answers right or wrong, repeats on the
    same day, long gaps, lapses after long streaks."""
    rng = random.Random(seed)
    start = datetime.date(2021, 3, 27)  # a change of summer time near, and leap days ahead
    histories = []
    for n in range(count):
        kind = n % 5
        day = start + datetime.timedelta(days=rng.randrange(60))
        history = []
        length = rng.randrange(1, 14)
        for k in range(length):
            if kind == 0:
                right = rng.random() < 0.8
            elif kind == 1:  # a long streak, then a lapse
                right = k != length - 1 or length == 1
            elif kind == 2:
                right = k > 0 if n % 2 else k != 0
            else:
                right = rng.random() < 0.6
            history.append((day, right))
            if kind == 3 and rng.random() < 0.5:
                gap = 0  # the same day again
            elif kind == 4 and rng.random() < 0.3:
                gap = rng.randrange(100, 900)  # a long gap
            else:
                gap = rng.randrange(0, 40)
            day += datetime.timedelta(days=gap)
        histories.append(history)
    return histories


def reference(histories, on, retention):
    assert os.path.isdir(TS_FSRS), f"ts-fsrs 5.4.2 is not in {TS_FSRS}: `make test` installs it"
    request = {"retention": retention, "on": [on.year, on.month, on.day],
               "histories": [[[[d.year, d.month, d.day], right] for d, right in h] for h in histories]}
    result = subprocess.run(["node", "-e", REFERENCE, os.path.abspath(TS_FSRS)], input=json.dumps(request),
                            capture_output=True, text=True, timeout=120, check=True)
    return json.loads(result.stdout)


def write_log(folder, histories, rng):
    """The table of the histories' words and the log of their answers, in time
    order as a trainer writes it; each word asked D->E or E->D."""
    pairs, lines = [], []
    for n, history in enumerate(histories):
        direction = "D->E" if n % 3 else "E->D"
        level = 1
        for day, right in history:
            after = level_after(level, right)
            stamp = day.isoformat() + rng.choice(CLOCKS)
            lines.append((day, len(lines), "\t".join([stamp, "vortoj.dbf", f"vorto{n}", f"Wort{n}", direction,
                                                      "right" if right else "wrong", "normal", str(level), str(after)])))
            level = after
        pairs.append((f"vorto{n}", f"Wort{n}", level if direction == "D->E" else 0,
                      level if direction == "E->D" else 0))
    lines.sort()
    (folder / "vortoj.dbf").write_bytes(word_table_bytes(pairs))
    (folder / "nelvas-reviews.tsv").write_text(HEADER + "".join(line + "\n" for _, _, line in lines))


def due_columns(folder, on, retention):
    code, out, errors = run_tool("due", "vortoj.dbf", "--tsv", "--on", on.isoformat(),
                                 "--retention", str(retention), cwd=folder)
    assert code == 0, errors
    rows = [line.split("\t") for line in out.splitlines()]
    assert rows[0] == ["record", "direction", "esperanto", "german", "level", "last", "stability", "difficulty",
                       "due", "recall"]
    return {int(row[0]): row for row in rows[1:]}


@pytest.mark.parametrize("seed, retention", [(1, 0.9), (2, 0.9), (3, 0.8), (4, 0.95)])
def test_stability_difficulty_and_due_day_agree_with_ts_fsrs(tmp_path, seed, retention):
    histories = generated_histories(seed, 150)
    write_log(tmp_path, histories, random.Random(seed))
    probe = reference(histories, datetime.date(2021, 1, 1), retention)
    # A day after every due day: then every word is due and listed.
    on = max(datetime.date.fromisoformat(word["due"]) for word in probe) + datetime.timedelta(days=1)
    expected = reference(histories, on, retention)
    rows = due_columns(tmp_path, on, retention)
    assert len(rows) == len(histories)
    for n, (history, want) in enumerate(zip(histories, expected)):
        row = rows[n + 1]
        trace = f"word {n}: {history}"
        assert row[5] == max(day for day, _ in history).isoformat(), trace
        assert float(row[6]) == pytest.approx(want["stability"], rel=1e-4), trace
        assert float(row[7]) == pytest.approx(want["difficulty"], rel=1e-4), trace
        assert row[8] == want["due"], trace
        assert float(row[9]) == pytest.approx(want["recall"], abs=6e-5), trace
