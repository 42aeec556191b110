"""nelvas --speak in a pseudo-terminal, with a stand-in espeak-ng first on
PATH that notes its arguments and open files and then speaks for half a
minute unless it is stopped: each Esperanto word is asked for when a drill
or the look-up shows it, in UTF-8; every key is taken while a word is still
being spoken (the stand-in never ends by itself, so a session that waited
for it would stand still); a new word stops the one before; the screens are
the bytes of a run without the voice; and without espeak-ng the run ends
as always, with one line about it."""
import json
import os
import shutil
import signal
import time

import pytest

from pty_terminal import PtyTerminal, built_program
from word_tables import write_dbf_word_table

NELVAS = built_program("nelvas")
MAIN_MENU_END = lambda t: t.line(22) == "8) FINU"
DRILL_MENU = "3) Traduku"

# (Esperanto as stored, German, level D->E, level E->D). Level 5 parks the
# words that a case does not drill, so that each drilled level holds one word.
PAIRS = [
    ("^cevalo", "das Pferd", 5, 1),     # E->D level 1: the normal drill's question
    ("^sipo", "das Schiff", 2, 5),      # D->E level 2: the normal drill's right answer
    ("a\u00fato", "das Auto", 5, 3),    # E->D level 3: the choice drill's question
    ("^gardeno", "der Garten", 4, 5),   # D->E level 4: the choice drill, a right pick
    ("^horo", "der Chor", 6, 5),        # D->E level 6: the choice drill, a wrong pick
    ("^jurnalo", "die Zeitung", 5, 5),  # the look-up
]

STAND_IN = """#!/usr/bin/python3
import json, os, signal, sys, time
LOG = os.environ["NELVAS_VOICE_LOG"]
def note(entry):
    with open(LOG, "a") as log:
        log.write(json.dumps(entry) + "\\n")
files = {}
for fd in os.listdir("/proc/self/fd"):
    try:
        files[fd] = os.readlink("/proc/self/fd/" + fd)
    except OSError:
        pass
signal.signal(signal.SIGTERM, lambda *_: (note({"stopped": os.getpid()}), os._exit(0)))
note({"pid": os.getpid(), "args": sys.argv[1:], "files": files, "group": os.getpgrp()})
time.sleep(30)
note({"done": os.getpid()})
"""


@pytest.fixture
def voice(tmp_path):
    """A folder with the stand-in espeak-ng, and the log it writes."""
    folder = tmp_path / "bin"
    folder.mkdir()
    (folder / "espeak-ng").write_text(STAND_IN)
    os.chmod(folder / "espeak-ng", 0o755)
    log = tmp_path / "voice.log"
    env = dict(os.environ, TERM="xterm", PATH=f"{folder}:{os.environ['PATH']}", NELVAS_VOICE_LOG=str(log))
    return env, log


def entries(log):
    if not log.exists():
        return []
    return [json.loads(line) for line in log.read_text().splitlines()]


def spoken(log):
    return [entry for entry in entries(log) if "args" in entry]


def wait_for_spoken(log, count, timeout=5.0):
    """The spoken words once there are `count` of them."""
    deadline = time.monotonic() + timeout
    while len(spoken(log)) < count and time.monotonic() < deadline:
        time.sleep(0.02)
    words = [entry["args"][-1] for entry in spoken(log)]
    assert len(words) == count, words
    return words


def start(term):
    term.wait_for("Presu ian klavon !!!")
    term.send("x")
    term.wait_for(MAIN_MENU_END)
    term.send("1")
    term.wait_for(DRILL_MENU)


def drill(term, kind, direction, level):
    """From the drill menu into drill `kind` (1 normal, 2 choice)."""
    term.send(kind)
    term.wait_for("Direkto (D)-E a")
    term.send(direction)
    term.wait_for("^Stupo : (0..9) =")
    term.send(level)


def normal_drills(term, log=None):
    """E->D: the question is spoken; D->E: the right answer, once shown."""
    drill(term, "1", "e", "1")
    term.wait_for(lambda t: t.line(20) == "?:")
    assert term.line(19) == "E:^cevalo"
    if log:
        assert wait_for_spoken(log, 1) == ["ĉevalo"]  # while the question waits for its answer
    term.send("das Pferd\r")
    term.wait_for(DRILL_MENU)
    drill(term, "1", "d", "2")
    term.wait_for(lambda t: t.line(20) == "?:")
    assert term.line(19) == "D:das Schiff"
    term.send("x\r")
    term.wait_for("^Cu respondo estas korekta (J/N) :")
    assert term.line(21) == "E:^sipo"
    if log:
        assert wait_for_spoken(log, 2) == ["ĉevalo", "ŝipo"]  # the German question was not spoken
    term.send("n")
    term.wait_for(DRILL_MENU)


def look_up(term, log=None, before=0):
    """The Esperanto words of a page, spoken together while it waits."""
    term.send("3")
    term.wait_for("Direkto (D)-E a")
    term.send("d")
    term.wait_for("Enmetu fontvorto (a\u00fa # por fini) D: ")
    term.send("das\r")
    term.wait_for("Presu ian klavon !!!")
    assert [term.line(row) for row in (3, 5, 7)] == ["^cevalo", "^sipo", "a\u00fato"]
    if log:
        assert wait_for_spoken(log, before + 1)[-1] == "ĉevalo, ŝipo, aŭto"
    term.send(" ")
    term.wait_for(lambda t: t.line(1) == "Enmetu fontvorto (a\u00fa # por fini) D:")
    term.send("#\r")
    term.wait_for(DRILL_MENU)


def choice_drills(term, log):
    """E->D: the question is spoken; D->E: the right answer once picked."""
    drill(term, "2", "e", "3")
    term.wait_for("Respondo (1-5; 6=Finu) :")
    assert term.line(9) == "E:a\u00fato"
    assert wait_for_spoken(log, 4)[-1] == "aŭto"
    term.send("6")
    term.wait_for(DRILL_MENU)
    for level, word, spoken_word, right in (("4", "^gardeno", "ĝardeno", True), ("6", "^horo", "ĥoro", False)):
        drill(term, "2", "d", level)
        term.wait_for("Respondo (1-5; 6=Finu) :")
        slots = [term.line(10 + slot) for slot in range(1, 6)]
        correct = next(slot for slot in range(1, 6) if slots[slot - 1] == f"{slot} : {word}")
        time.sleep(0.2)  # nothing is said before the pick, which would give the answer away
        assert len(spoken(log)) == (4 if right else 5)
        term.send(str(correct if right else correct % 5 + 1))
        if right:
            term.wait_for(DRILL_MENU)
        else:
            term.wait_for("Korekta respondo estas :")
            term.wait_for("Presu ian klavon !!!")
        assert wait_for_spoken(log, 5 if right else 6)[-1] == spoken_word
        if not right:
            term.send(" ")
            term.wait_for(DRILL_MENU)


def children_of(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as children:
        return children.read().split()


def test_each_word_is_spoken_when_shown_and_no_key_waits(tmp_path, voice):
    env, log = voice
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "--speak", "vortoj.dbf"], cwd=tmp_path, env=env) as term:
        start(term)
        normal_drills(term, log)
        look_up(term, log, before=2)
        choice_drills(term, log)
        # The ended ones are reaped as the next word starts: the one speaking
        # and the one stopped last, no more.
        assert len(children_of(term.pid)) <= 2
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    assert b"espeak-ng" not in term.output
    words = spoken(log)
    assert [entry["args"][:5] for entry in words] == [["-v", "eo", "-b", "1", "--"]] * len(words)
    table = os.path.realpath(tmp_path / "vortoj.dbf")
    for entry in words:
        files = entry["files"]
        assert [files[fd] for fd in ("0", "1")] == ["/dev/null"] * 2, "the voice never writes to the terminal"
        assert files["2"].startswith("pipe:"), "its errors are read: they tell that a word was not heard"
        assert table not in files.values(), "the voice holds no descriptor of the table, nor its lock"
        assert not any(target.startswith(("/dev/pts", "/dev/tty")) for target in files.values())
        assert entry["group"] == entry["pid"], "each word runs in a process group of its own"
    # The last word is stopped at the end of the run, every other by the next.
    deadline = time.monotonic() + 5
    while len([e for e in entries(log) if "stopped" in e]) < len(words) and time.monotonic() < deadline:
        time.sleep(0.05)
    stopped = {entry["stopped"] for entry in entries(log) if "stopped" in entry}
    assert stopped == {entry["pid"] for entry in words}
    assert not any("done" in entry for entry in entries(log))


def test_the_screens_are_the_bytes_of_a_run_without_the_voice(tmp_path, voice):
    env, log = voice
    outputs = []
    for run, options in (("quiet", []), ("speaking", ["--speak"])):
        folder = tmp_path / run
        folder.mkdir()
        write_dbf_word_table(folder / "vortoj.dbf", PAIRS)
        with PtyTerminal([NELVAS, *options, "vortoj.dbf"], cwd=folder, env=env) as term:
            # Waiting for the stand-in to note each word changes nothing on the screen.
            noted = log if options else None
            start(term)
            normal_drills(term, noted)
            look_up(term, noted, before=2)
            term.send("4")
            term.wait_for(MAIN_MENU_END)
            term.send("8")
            assert term.wait_exit() == 0
        outputs.append(bytes(term.output))
        if run == "quiet":
            assert spoken(log) == [], "without --speak nothing is spoken"
    assert len(spoken(log)) == 3
    assert outputs[0] == outputs[1]


# What each choice of languages speaks over the normal drills (E->D: the
# question ^cevalo, then the right answer das Pferd; D->E: the question das
# Schiff, then the right answer ^sipo) and one look-up page, as (voice, text).
LANGUAGES = {
    "--speak=eo": [("eo", "ĉevalo"), ("eo", "ŝipo"), ("eo", "ĉevalo, ŝipo, aŭto")],
    "--speak=de": [("de", "das Pferd"), ("de", "das Schiff"), ("de", "das Pferd, das Schiff, das Auto")],
    "--speak=both": [("eo", "ĉevalo"), ("de", "das Pferd"), ("de", "das Schiff"), ("eo", "ŝipo"),
                     ("eo", "ĉevalo, ŝipo, aŭto")],
}


@pytest.mark.parametrize("option", LANGUAGES)
def test_the_languages_chosen_are_spoken_and_the_screens_stay(tmp_path, voice, option):
    env, log = voice
    expected = LANGUAGES[option]
    outputs = []
    for run, options in (("quiet", []), ("speaking", [option])):
        folder = tmp_path / run
        folder.mkdir()
        write_dbf_word_table(folder / "vortoj.dbf", PAIRS)

        def heard(text):
            # Each word noted before the next one stops it.
            if options:
                wait_for_spoken(log, [t for _, t in expected].index(text) + 1)

        with PtyTerminal([NELVAS, *options, "vortoj.dbf"], cwd=folder, env=env) as term:
            start(term)
            drill(term, "1", "e", "1")
            term.wait_for(lambda t: t.line(20) == "?:")
            if ("eo", "ĉevalo") in expected:
                heard("ĉevalo")
            term.send("das Pferd\r")
            term.wait_for(DRILL_MENU)
            if ("de", "das Pferd") in expected:
                heard("das Pferd")
            drill(term, "1", "d", "2")
            term.wait_for(lambda t: t.line(20) == "?:")
            if ("de", "das Schiff") in expected:
                heard("das Schiff")
            term.send("x\r")
            term.wait_for("^Cu respondo estas korekta (J/N) :")
            if ("eo", "ŝipo") in expected:
                heard("ŝipo")
            term.send("n")
            term.wait_for(DRILL_MENU)
            term.send("3")
            term.wait_for("Direkto (D)-E a")
            term.send("d")
            term.wait_for("Enmetu fontvorto (a\u00fa # por fini) D: ")
            term.send("das\r")
            term.wait_for("Presu ian klavon !!!")
            heard(expected[-1][1])
            term.send(" ")
            term.wait_for(lambda t: t.line(1) == "Enmetu fontvorto (a\u00fa # por fini) D:")
            term.send("#\r")
            term.wait_for(DRILL_MENU)
            term.send("4")
            term.wait_for(MAIN_MENU_END)
            term.send("8")
            assert term.wait_exit() == 0
        outputs.append(bytes(term.output))
    said = [(entry["args"][1], entry["args"][-1]) for entry in spoken(log)]
    assert said == expected
    assert outputs[0] == outputs[1]


@pytest.mark.parametrize("options, told", [(["--speak"], True), ([], False)])
def test_without_espeak_ng_the_run_ends_as_always_with_one_line(tmp_path, options, told):
    empty = tmp_path / "bin"
    empty.mkdir()
    env = dict(os.environ, TERM="xterm", PATH=str(empty))
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, *options, "vortoj.dbf"], cwd=tmp_path, env=env) as term:
        start(term)
        normal_drills(term)
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    line = b"nelvas: espeak-ng is not installed, so no word was spoken: install the Debian package espeak-ng"
    assert term.output.count(line) == (1 if told else 0)
    if told:
        assert term.output.rstrip().endswith(line), "the line comes after the terminal is given back"


def test_the_real_espeak_ng_writes_nothing_on_the_screen(tmp_path):
    # Here it finds no sound card and says so on its standard error, which
    # must not reach the learner's terminal: one line after the session
    # tells that the words were not heard.
    assert shutil.which("espeak-ng"), "espeak-ng is installed by tests/install_test_deps.sh"
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    env = dict(os.environ, TERM="xterm", HOME=str(tmp_path))
    with PtyTerminal([NELVAS, "--speak", "vortoj.dbf"], cwd=tmp_path, env=env) as term:
        start(term)
        normal_drills(term)
        time.sleep(0.5)
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    session, _, after = bytes(term.output).rpartition(b"\x1b[?1049l")
    assert b"ALSA" not in session and b"espeak" not in session
    assert after.strip().startswith(b"nelvas: espeak-ng could not be heard: it says \"ALSA lib"), after
    assert after.count(b"\n") == 1


def test_an_espeak_ng_that_fails_costs_one_line_too(tmp_path):
    # As when its Esperanto voice is missing: it starts, and ends with an error.
    folder = tmp_path / "bin"
    folder.mkdir()
    (folder / "espeak-ng").write_text("#!/bin/sh\nexit 3\n")
    os.chmod(folder / "espeak-ng", 0o755)
    env = dict(os.environ, TERM="xterm", PATH=f"{folder}:{os.environ['PATH']}")
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "--speak", "vortoj.dbf"], cwd=tmp_path, env=env) as term:
        start(term)
        normal_drills(term)
        term.send("4")
        term.wait_for(MAIN_MENU_END)
        term.send("8")
        assert term.wait_exit() == 0
    line = b"nelvas: espeak-ng could not speak every word: it ended with exit code 3"
    assert term.output.count(line) == 1


# Stand-ins that misbehave, each as an espeak-ng could: they mark every
# process they start with NELVAS_MISBEHAVING (in the environment they
# inherit), so that what outlives the session can be found.
MISBEHAVING = {
    "ignores SIGTERM": "trap '' TERM\nsleep 30\n",
    "forks and exits": "sleep 30 &\nexit 0\n",
    "leaves its session": "setsid sleep 30 &\nsleep 30\n",
    "forks, leaves its session and ignores SIGTERM": "trap '' TERM\nsetsid sleep 30 &\nsleep 30 &\nsleep 30\n",
    "writes on /dev/tty": "echo SCRIBBLED >/dev/tty\nexec 2>/dev/null\necho SCRIBBLED >/dev/tty\nsleep 30\n",
}


def marked_processes(mark):
    """The process ids still running (not zombies) whose environment holds `mark`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark.encode() not in environ.read():
                    continue
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rpartition(")")[2].split()[0] in ("Z", "X"):
                    continue
        except OSError:
            continue
        found.append(int(pid))
    return found


def no_marked_processes_after(mark, seconds=1.0):
    deadline = time.monotonic() + seconds
    while marked_processes(mark) and time.monotonic() < deadline:
        time.sleep(0.02)
    return marked_processes(mark)


@pytest.mark.parametrize("ending", ["keys", "SIGTERM"])
@pytest.mark.parametrize("behaviour", list(MISBEHAVING))
def test_no_helper_outlives_the_session_nor_reaches_the_terminal(tmp_path, behaviour, ending):
    folder = tmp_path / "bin"
    folder.mkdir()
    (folder / "espeak-ng").write_text("#!/bin/sh\n" + MISBEHAVING[behaviour])
    os.chmod(folder / "espeak-ng", 0o755)
    mark = f"nelvas-test-{os.getpid()}-{tmp_path.name}"
    env = dict(os.environ, TERM="xterm", PATH=f"{folder}:{os.environ['PATH']}", NELVAS_MISBEHAVING=mark)
    write_dbf_word_table(tmp_path / "vortoj.dbf", PAIRS)
    with PtyTerminal([NELVAS, "--speak", "vortoj.dbf"], cwd=tmp_path, env=env) as term:
        start(term)
        normal_drills(term)  # two words: the first is stopped by the second
        time.sleep(0.3)
        assert marked_processes(mark), "the stand-in runs while the session does"
        started = time.monotonic()
        if ending == "keys":
            term.send("4")
            term.wait_for(MAIN_MENU_END)
            term.send("8")
        else:
            term.send_signal(signal.SIGTERM)  # as `timeout` ends it
        term.wait_exit()
        # The stand-ins would run for 30 s: one that will not stop is killed after a short grace.
        assert time.monotonic() - started < 5.0
        assert no_marked_processes_after(mark) == [], "nothing of espeak-ng runs on after the session"
    assert b"SCRIBBLED" not in term.output, "a helper has no terminal to write on"
