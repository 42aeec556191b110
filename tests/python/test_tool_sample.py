"""The sample vocabulary: its source and the table that the build makes of it."""
import os

import dbfread

from tool_helpers import BUILD, SOURCE, program_form, run_tool

SAMPLE = os.path.join(BUILD, "examples", "vortaro.dbf")
SAMPLE_SOURCE = os.path.join(SOURCE, "examples", "vortaro.txt")


def source_pairs():
    lines = open(SAMPLE_SOURCE, encoding="utf-8").read().splitlines()
    assert lines[0] == "Esperanto\tDeutsch"
    return [tuple(line.split("\t")) for line in lines[1:] if line]


def test_source_holds_many_distinct_pairs_that_fit():
    pairs = source_pairs()
    assert len(pairs) >= 500
    assert all(len(pair) == 2 and pair[0] and pair[1] for pair in pairs)
    assert len({e for e, _ in pairs}) == len(pairs), "an Esperanto word stands twice"
    assert len({g for _, g in pairs}) == len(pairs), "a German word stands twice"
    assert all(len(program_form(e)) <= 40 and len(program_form(g)) <= 40 for e, g in pairs)
    letters = "".join(e + g for e, g in pairs)
    for letter in "ĉĝĥĵŝŭäöüß":
        assert letter in letters


def test_sample_table_holds_the_source_on_level_zero():
    rows = list(dbfread.DBF(SAMPLE, encoding="cp437"))
    assert [(r["F1"], r["F2"]) for r in rows] == [
        (program_form(e).decode("cp437"), program_form(g).decode("cp437")) for e, g in source_pairs()]
    assert {(r["F12"], r["F21"]) for r in rows} == {(0, 0)}


def test_sample_table_passes_check_and_exports_as_its_source():
    code, out, _ = run_tool("check", SAMPLE)
    assert code == 0, out
    code, out, _ = run_tool("export", SAMPLE, "--tsv")
    assert code == 0
    exported = [tuple(line.split("\t")[:2]) for line in out.splitlines()[1:]]
    assert exported == source_pairs()
