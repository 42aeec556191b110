"""The two manual pages as their readers get them: rendered by groff for every
device man and its users choose, by man itself in a UTF-8 and in the C locale,
and by mandoc's lint, each without a single warning; their sections in the
order man pages keep; and the pieces that once came out garbled (a synopsis
line run into the next, an exit status under another section, an example
under FILES, a reference without its comma) in their shape."""
import os
import re
import subprocess

import pytest

SOURCE = os.environ.get("NELVAS_SOURCE", ".")
PAGES = ["nelvas.1", "nelvas-table.1"]
PROGRAM = {"nelvas.1": "nelvas", "nelvas-table.1": "nelvas-table"}

# The headings that man pages share, in the order they keep them. A page's
# own headings (THE MAIN MENU, WORD LISTS) stand after DESCRIPTION and
# OPTIONS and before EXIT STATUS, where its reader looks for the body.
SHARED_HEADINGS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                   "NOTES", "BUGS", "EXAMPLES", "AUTHORS", "SEE ALSO"]
BODY_ENDS_AT = SHARED_HEADINGS.index("EXIT STATUS")


def page_path(page):
    return os.path.join(SOURCE, "man", page)


def run(command, env=None):
    environment = dict(os.environ, MANWIDTH="80")
    environment.update(env or {})
    environment.pop("MANPAGER", None)
    environment.pop("PAGER", None)
    return subprocess.run(command, capture_output=True, timeout=60, env=environment)


def rendered(page, width=80):
    """The page as man shows it in a UTF-8 terminal of `width` columns, without
    the overstriking of bold and underlined letters."""
    result = run(["man", "-l", "-P", "cat", page_path(page)],
                 env={"LC_ALL": "C.UTF-8", "MANWIDTH": str(width), "MAN_KEEP_FORMATTING": ""})
    assert result.returncode == 0, result.stderr
    return re.sub(r".\x08", "", result.stdout.decode("utf-8"))


def sections(text):
    """The rendered page's sections: (heading, lines) in order. A heading is a
    line that starts in the first column; the page's header and footer lines
    (which hold the page's name) are left out."""
    found = []
    for line in text.splitlines()[1:-1]:
        if line and not line[0].isspace():
            found.append((line.strip(), []))
        elif found:
            found[-1][1].append(line)
    return found


def headings_in_source(page):
    return [h.strip('"') for h in re.findall(r"^\.SH +(.*)$", open(page_path(page)).read(), re.M)]


# Every device: the terminal's (utf8 in a UTF-8 locale, ascii and latin1
# elsewhere) and the printer's (ps, pdf, as `man -t` uses).
@pytest.mark.parametrize("page", PAGES)
@pytest.mark.parametrize("device", ["utf8", "ascii", "latin1", "ps", "pdf"])
def test_groff_renders_without_a_warning(page, device):
    result = run(["groff", "-ww", "-z", "-man", "-T" + device, page_path(page)])
    assert (result.returncode, result.stderr.decode()) == (0, "")


@pytest.mark.parametrize("page", PAGES)
@pytest.mark.parametrize("locale", ["C.UTF-8", "C"])
def test_man_renders_without_a_warning(page, locale):
    result = run(["man", "--warnings", "-l", "-P", "cat", page_path(page)], env={"LC_ALL": locale})
    assert (result.returncode, result.stderr.decode()) == (0, "")
    assert result.stdout


@pytest.mark.parametrize("page", PAGES)
def test_mandoc_lint_finds_nothing(page):
    # -W all reports style as well as warnings and errors: a line of more
    # than 80 bytes, a date it cannot read, a request it does not know.
    result = run(["mandoc", "-T", "lint", "-W", "all", page_path(page)])
    assert (result.returncode, result.stdout.decode() + result.stderr.decode()) == (0, "")


@pytest.mark.parametrize("page", PAGES)
def test_sections_stand_in_the_order_man_pages_keep(page):
    headings = headings_in_source(page)
    assert headings[:3] == ["NAME", "SYNOPSIS", "DESCRIPTION"]
    assert headings[-1] == "SEE ALSO"
    assert len(set(headings)) == len(headings), headings
    ranks = []
    for heading in headings:
        # A heading of the page's own ranks with the body, just before EXIT STATUS.
        rank = SHARED_HEADINGS.index(heading) if heading in SHARED_HEADINGS else BODY_ENDS_AT - 0.5
        ranks.append(rank)
    assert ranks == sorted(ranks), headings


@pytest.mark.parametrize("page", PAGES)
def test_the_rendered_sections_are_the_headings_of_the_source(page):
    # A stray request or a fragment in the first column would show as a
    # heading of its own.
    assert [h for h, _ in sections(rendered(page))] == headings_in_source(page)


@pytest.mark.parametrize("page", PAGES)
def test_each_synopsis_line_is_one_command(page):
    # Wide enough that no command wraps: each line starts with the program
    # and names it once.
    synopsis = dict(sections(rendered(page, width=250)))["SYNOPSIS"]
    lines = [line.strip() for line in synopsis if line.strip()]
    assert lines
    for line in lines:
        assert line.startswith(PROGRAM[page] + " ") or line == PROGRAM[page], line
        assert line.split().count(PROGRAM[page]) == 1, line


@pytest.mark.parametrize("page", PAGES)
def test_exit_status_lists_its_codes_in_order_and_nothing_else(page):
    source = open(page_path(page)).read()
    body = source[source.index(".SH EXIT STATUS"):]
    body = body[:body.index("\n.SH ", 1)]
    codes = [int(n) for n in re.findall(r"^\.B (\d+)$", body, re.M)]
    assert codes == list(range(len(codes))) and len(codes) >= 2, codes
    # Every paragraph after the first line is an exit code's.
    paragraphs = re.split(r"^\.(?:TP|PP|P|LP|IP)\b.*$", body, flags=re.M)
    assert len(paragraphs) == len(codes) + 1, paragraphs
    assert not re.search(r"^\.(?:nf|SS)\b", body, re.M)


@pytest.mark.parametrize("page", PAGES)
def test_files_holds_file_names_with_what_they_are(page):
    source = open(page_path(page)).read()
    body = source[source.index(".SH FILES"):]
    body = body[:body.index("\n.SH ", 1)]
    # Each paragraph is tagged with a file's name, and no example stands there.
    assert body.split("\n")[1] == ".TP", body
    assert not re.search(r"^\.(?:PP|P|LP|nf|EX)\b", body, re.M), body
    for tag in re.findall(r"^\.TP\n(.*)$", body, re.M):
        assert re.match(r"\.(?:I|IR|B|BR) ", tag), tag


@pytest.mark.parametrize("page", PAGES)
def test_see_also_is_a_list_parted_by_commas(page):
    text = " ".join(line.strip() for line in dict(sections(rendered(page)))["SEE ALSO"] if line.strip())
    assert re.fullmatch(r"[\w.-]+\(\d\)(, [\w.-]+\(\d\))*", text), text


def test_the_tool_s_exit_codes_are_all_under_exit_status():
    source = open(page_path("nelvas-table.1")).read()
    body = source[source.index(".SH EXIT STATUS"):]
    body = body[:body.index("\n.SH ", 1)]
    header = open(os.path.join(SOURCE, "tool", "tool_commands.h")).read()
    codes = sorted(int(n) for n in re.findall(r"constexpr int kExit\w+ = (\d+);", header))
    assert [int(n) for n in re.findall(r"^\.B (\d+)$", body, re.M)] == codes


def test_every_subcommand_of_the_tool_has_its_synopsis_line():
    synopsis = dict(sections(rendered("nelvas-table.1", width=250)))["SYNOPSIS"]
    named = {line.split()[1] for line in synopsis if len(line.split()) > 1 and not line.split()[1].startswith("[")}
    source = open(os.path.join(SOURCE, "tool", "main.cpp")).read()
    subcommands = set(re.findall(r'\{"([a-z]+)", Run[A-Z]', source))
    assert subcommands and subcommands <= named, subcommands - named
