"""history takes the day's last run by time, not by the journal's line
order: after git joins two machines' journals (merge=union, as the README
sets it up), the other machine's lines come after ours, whatever their
time. Runs are compared as moments, their offsets from UTC taken off."""
import os
import subprocess

import pytest

from tool_helpers import run_tool
from word_tables import word_table_bytes

TABLE = "vortoj.dbf"
JOURNAL = "nelvas-history.tsv"
HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t" + "\t".join(f"de_{k}" for k in range(10))
          + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)) + "\n")


def run_line(start, end, low, middle, right):
    """A journal line: `low` words on level 1 and `middle` on level 4 in
    both directions at the end of the run, `right` answers right."""
    counts = [0, low, 0, 0, middle, 0, 0, 0, 0, 0]
    direction = [str(right), "0", "1"] + [str(c) for c in counts]
    return "\t".join([start, end, TABLE] + direction + direction) + "\n"


def chart_rows(folder):
    """The D->E rows of history's chart: date -> (1-3, 4-6, 7-9, answers right)."""
    code, out, err = run_tool("history", TABLE, cwd=folder)
    assert code == 0, err
    rows = {}
    for line in out.split("E->D (")[0].splitlines():
        fields = line.split()
        if fields and fields[0][:4].isdigit():
            rows[fields[0]] = (int(fields[-5]), int(fields[-4]), int(fields[-3]), fields[-2])
    return rows


def git(folder, *args, env):
    result = subprocess.run(["git", *args], cwd=folder, env=env, capture_output=True, timeout=60)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout.decode()


@pytest.fixture
def git_env(tmp_path):
    return dict(os.environ, HOME=str(tmp_path), GIT_CONFIG_NOSYSTEM="1", GIT_TERMINAL_PROMPT="0",
                GIT_AUTHOR_NAME="L", GIT_AUTHOR_EMAIL="l@example.org", GIT_COMMITTER_NAME="L",
                GIT_COMMITTER_EMAIL="l@example.org")


def test_the_day_s_last_run_after_git_joins_two_machines_journals(tmp_path, git_env):
    shared = tmp_path / "shared.git"
    git(tmp_path, "init", "-q", "--bare", "-b", "main", str(shared), env=git_env)
    machines = {}
    for name in ("laptop", "desktop"):
        git(tmp_path, "clone", "-q", str(shared), name, env=git_env)
        machines[name] = tmp_path / name
        git(machines[name], "config", "pull.rebase", "false", env=git_env)
    laptop, desktop = machines["laptop"], machines["desktop"]
    (laptop / ".gitattributes").write_text(f"{JOURNAL} merge=union\n")
    (laptop / TABLE).write_bytes(word_table_bytes([("hundo", "der Hund", 1, 1)]))
    (laptop / JOURNAL).write_text(HEADER + run_line("2026-12-13T09:00:00+01:00", "2026-12-13T09:10:00+01:00", 1, 0, 1))
    git(laptop, "add", ".", env=git_env)
    git(laptop, "commit", "-q", "-m", "start", env=git_env)
    git(laptop, "push", "-q", "origin", "HEAD:main", env=git_env)
    git(desktop, "pull", "-q", "origin", "main", env=git_env)
    # The desktop drills in the morning and pushes first; the laptop drills
    # in the evening, then pulls: union puts the desktop's morning line
    # after the laptop's evening line.
    with open(desktop / JOURNAL, "a") as journal:
        journal.write(run_line("2026-12-14T08:00:00+01:00", "2026-12-14T08:20:00+01:00", 3, 0, 2))
    git(desktop, "commit", "-q", "-am", "morning", env=git_env)
    git(desktop, "push", "-q", "origin", "HEAD:main", env=git_env)
    with open(laptop / JOURNAL, "a") as journal:
        journal.write(run_line("2026-12-14T20:00:00+01:00", "2026-12-14T20:30:00+01:00", 1, 5, 4))
    git(laptop, "commit", "-q", "-am", "evening", env=git_env)
    git(laptop, "pull", "-q", "--no-edit", "origin", "main", env=git_env)
    lines = (laptop / JOURNAL).read_text().splitlines()
    assert [line[11:16] for line in lines[1:]] == ["09:00", "20:00", "08:00"], lines
    # The evening run ended last: its words are the day's; the answers add up.
    assert chart_rows(laptop)["2026-12-14"] == (1, 5, 0, "+6")
    assert chart_rows(laptop)["2026-12-13"] == (1, 0, 0, "+1")


@pytest.mark.parametrize("order", ["as run", "reversed"])
@pytest.mark.parametrize("runs, words", [
    # A run in New York at 15:00 (-05:00) ends after one in Berlin at 20:30
    # (+01:00): 20:00 UTC against 19:30 UTC.
    ([("2026-12-14T20:00:00+01:00", "2026-12-14T20:30:00+01:00", 7, 1),
      ("2026-12-14T14:50:00-05:00", "2026-12-14T15:00:00-05:00", 2, 8)], (2, 8)),
    # Runs on two machines at once: the one that ended last counts.
    ([("2026-12-14T18:00:00+01:00", "2026-12-14T19:00:00+01:00", 4, 4),
      ("2026-12-14T18:10:00+01:00", "2026-12-14T18:40:00+01:00", 6, 6)], (4, 4)),
    # Seconds decide.
    ([("2026-12-14T18:00:00+01:00", "2026-12-14T18:30:01+01:00", 3, 0),
      ("2026-12-14T18:00:00+01:00", "2026-12-14T18:30:00+01:00", 0, 3)], (3, 0)),
])
def test_runs_compare_by_the_moment_they_ended(tmp_path, order, runs, words):
    (tmp_path / TABLE).write_bytes(word_table_bytes([("hundo", "der Hund", 1, 1)]))
    lines = [run_line(start, end, low, middle, 1) for start, end, low, middle in runs]
    if order == "reversed":
        lines.reverse()
    (tmp_path / JOURNAL).write_text(HEADER + "".join(lines))
    assert chart_rows(tmp_path)["2026-12-14"][:2] == words
