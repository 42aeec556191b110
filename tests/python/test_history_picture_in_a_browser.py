"""history's SVG picture as a person sees it: opened in Debian's headless
Chromium, which must take it as a well-formed document and show the legend's
entries, the axes' labels and round ticks. A picture that XML does not allow
is shown by Chromium as an error page: the same check on such a file proves
that the check would see it."""

import datetime
import html
import json
import os
import re
import shutil
import subprocess

import pytest

from tool_helpers import run_tool
from word_tables import word_table_bytes

JOURNAL_HEADER = ("start\tend\ttable\tde_right\tde_wrong\tde_levels\t"
                  + "\t".join(f"de_{k}" for k in range(10))
                  + "\ted_right\ted_wrong\ted_levels\t" + "\t".join(f"ed_{k}" for k in range(10)))
LEGEND = ["D->E levels 1-3", "D->E levels 4-6", "D->E levels 7-9", "E->D levels 1-3", "E->D levels 4-6",
          "E->D levels 7-9", "D->E answers right", "D->E answers wrong", "E->D answers right",
          "E->D answers wrong"]
AXES = ["words per band of levels", "answers per day and direction"]
CHROMIUM = shutil.which("chromium")


def journal_line(day, table, right, wrong, counts):
    stamp = day.isoformat() + "T09:00:00+01:00"
    direction = [str(right), str(wrong), "1,2"] + [str(c) for c in counts]
    return "\t".join([stamp, stamp, table] + direction + direction) + "\n"


def dom_of(svg_path, profile):
    """The document Chromium makes of the file, serialized."""
    assert CHROMIUM, "chromium is not installed: tests/install_test_deps.sh installs it"
    arguments = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}"]
    # Chromium's sandbox refuses to run as root; it is left on for anyone else.
    if os.geteuid() == 0:
        arguments.append("--no-sandbox")
    result = subprocess.run(arguments + ["--dump-dom", "file://" + str(svg_path)], capture_output=True,
                            timeout=120, stdin=subprocess.DEVNULL)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")[-2000:]
    return result.stdout.decode("utf-8")


def texts_of(dom):
    return [re.sub(r"&gt;", ">", t) for t in re.findall(r"<text[^>]*>([^<]*)</text>", dom)]


@pytest.fixture
def folder(tmp_path):
    (tmp_path / "vortoj.dbf").write_bytes(word_table_bytes([("hundo", "Hund", 1, 1)]))
    return tmp_path


@pytest.mark.parametrize("days", [1, 6])
def test_the_picture_opens_in_chromium_with_its_legend_axes_and_round_ticks(folder, tmp_path, days):
    today = datetime.date.today()
    (folder / "nelvas-history.tsv").write_text(JOURNAL_HEADER + "\n" + "".join(
        journal_line(today - datetime.timedelta(days=2 * d), "vortoj.dbf", 19 + d, 7, [0, 13, 13, 13, 5, 5, 5, 1, 1, 1])
        for d in range(days)))
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", "out.svg", cwd=folder)
    assert (code, errors) == (0, "")
    dom = dom_of(folder / "out.svg", tmp_path / "profile")
    assert "parsererror" not in dom and dom.lstrip().startswith("<svg"), dom[:2000]
    texts = texts_of(dom)
    for entry in LEGEND + AXES:
        assert entry in texts, entry
    ticks = [int(t) for t in re.findall(r'<text class="tick"[^>]*>(\d+)</text>', dom)]
    # Words per band 39 at most: ticks of 10 up to 40; answers 19 or 24 at most:
    # of 5 up to 20 or 25.
    assert ticks == [0, 10, 20, 30, 40] + list(range(0, 21 if days == 1 else 26, 5))
    assert len(re.findall(r'<g class="grid"', dom)) == 2
    dates = re.findall(r'<text class="date"[^>]*>([\d-]+)</text>', dom)
    assert len(dates) == days and today.isoformat() in dates


# Measures every date label as Chromium lays it out: the picture gets a
# script at its end that writes each label's box into an attribute of the
# document, which --dump-dom then shows.
MEASURE = """<script><![CDATA[
const boxes = [...document.querySelectorAll("text.date")].map(t => {
  const b = t.getBBox();
  return [t.textContent, b.x, b.y, b.width, b.height];
});
document.documentElement.setAttribute("data-boxes", JSON.stringify(boxes));
]]></script>
"""


def date_label_boxes(svg_path, profile):
    measured = svg_path.with_name("measured.svg")
    measured.write_text(svg_path.read_text().replace("</svg>", MEASURE + "</svg>"))
    dom = dom_of(measured, profile)
    found = re.search(r'data-boxes="([^"]*)"', dom)
    assert found, dom[:2000]
    return json.loads(html.unescape(found.group(1)))


# Days before today with runs: neighbours alone, a week and a month of
# every day, a year of every day, and neighbours within a year.
RUN_DAYS = {
    "two neighbours": [1, 0],
    "a week of every day": list(range(6, -1, -1)),
    "a month of every day": list(range(29, -1, -1)),
    "a year of every day": list(range(364, -1, -1)),
    "neighbours over a year": [364, 363, 362, 200, 199, 2, 1, 0],
    "a year, then yesterday and today": [365, 1, 0],
}


@pytest.mark.parametrize("name", RUN_DAYS)
def test_no_two_date_labels_overlap_whatever_the_days(folder, tmp_path, name):
    today = datetime.date.today()
    (folder / "nelvas-history.tsv").write_text(JOURNAL_HEADER + "\n" + "".join(
        journal_line(today - datetime.timedelta(days=d), "vortoj.dbf", 5, 1, [0, 3, 3, 3, 2, 2, 2, 1, 1, 1])
        for d in RUN_DAYS[name]))
    code, _, errors = run_tool("history", "vortoj.dbf", "--svg", "out.svg", cwd=folder)
    assert (code, errors) == (0, "")
    boxes = date_label_boxes(folder / "out.svg", tmp_path / "profile")
    assert boxes and boxes[-1][0] == today.isoformat(), boxes
    assert len({label for label, *_ in boxes}) == len(boxes)
    for label, x, y, width, height in boxes:
        assert width > 30 and height > 5, (label, width, height)
        assert 0 <= x and x + width <= 880, (label, x, width)
    for left, right in zip(boxes, boxes[1:]):
        assert left[1] + left[3] < right[1], (left, right)
    # As many labels as the axis holds, when the days fill it.
    if len(RUN_DAYS[name]) >= 30:
        assert len(boxes) >= 6, boxes


def test_a_table_name_with_non_characters_still_opens(folder, tmp_path):
    name = "vort\ufffe\uffffoj.dbf"
    (folder / name).write_bytes(word_table_bytes([("hundo", "Hund", 1, 1)]))
    (folder / "nelvas-history.tsv").write_text(
        JOURNAL_HEADER + "\n" + journal_line(datetime.date.today(), name, 3, 1, [1] * 10))
    code, _, errors = run_tool("history", name, "--svg", "out.svg", cwd=folder)
    assert (code, errors) == (0, "")
    dom = dom_of(folder / "out.svg", tmp_path / "profile")
    assert "parsererror" not in dom, dom[:2000]
    assert "Progress on vort\ufffd\ufffdoj.dbf" in texts_of(dom)


def test_chromium_shows_a_picture_that_xml_forbids_as_an_error(tmp_path):
    bad = tmp_path / "bad.svg"
    bad.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg">'
                   "<text>vort\ufffeoj</text></svg>\n")
    assert "parsererror" in dom_of(bad, tmp_path / "profile")
