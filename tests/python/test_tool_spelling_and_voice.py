"""nelvas-table spell and say with the real aspell (aspell-eo, aspell-de) and
espeak-ng: the words the dictionaries do not know, with every Esperanto
letter given as aspell-eo reads it; a pair's word as a WAV file that holds
sound; and what a machine without these programs is told."""
import array
import random
import os
import shutil
import signal
import subprocess
import time
import wave

import pytest

from tool_helpers import TOOL, run_tool
from word_tables import word_table_bytes

# (Esperanto, German): right words with all six Esperanto letters, entries
# of several words, and a misspelt word or two in either language.
PAIRS = [
    ("ĉevalo", "das Pferd"),              # 1
    ("ŝipo", "das Schiff"),               # 2
    ("ĝardeno", "der Garten"),            # 3
    ("ĥoro", "der Chor"),                 # 4
    ("ĵurnalo", "die Zeitung"),           # 5
    ("aŭto", "das Auto"),                 # 6
    ("la granda domo", "sich freuen"),    # 7
    ("Ĉu vi venos?", "Häuser"),           # 8
    ("ĉevallo", "die Straße"),            # 9  ĉ misspelt
    ("ŝtuppo", "Katse"),                  # 10 ŝ misspelt, and the German
    ("la ĝardenno", "der Hunnd"),         # 11 one word of two, in both
    ("ĥorro", "Gartn"),                   # 12
    ("ĵurnallo", "grün"),                 # 13
    ("aŭtto", "der Tag"),                 # 14
    ("sxipo", "der Hund"),                # 15 the x-system is no spelling aspell-eo knows
    ("", "leer"),                         # 16 no Esperanto word: nothing to check
]
# (record, language, word, a suggestion that must be among the first five)
MISSPELT = [
    (9, "eo", "ĉevallo", "ĉevalo"),
    (10, "eo", "ŝtuppo", "ŝtupo"),
    (10, "de", "Katse", "Katze"),
    (11, "eo", "ĝardenno", "ĝardeno"),
    (11, "de", "Hunnd", "Hund"),
    (12, "eo", "ĥorro", "ĥoro"),
    (12, "de", "Gartn", "Garten"),
    (13, "eo", "ĵurnallo", "ĵurnalo"),
    (14, "eo", "aŭtto", "aŭto"),
    (15, "eo", "sxipo", None),
]


def program_pairs(pairs):
    """The pairs in the table's own form ("^c", "ú"), on level 1."""
    table = {"ĉ": "^c", "ĝ": "^g", "ĥ": "^h", "ĵ": "^j", "ŝ": "^s", "Ĉ": "^C", "ŭ": "\u00fa"}
    return [("".join(table.get(c, c) for c in eo), de, 1, 1) for eo, de in pairs]


def write_table(path, pairs):
    path.write_bytes(word_table_bytes(program_pairs(pairs), width=30))
    return path


@pytest.fixture
def table(tmp_path):
    return write_table(tmp_path / "vortoj.dbf", PAIRS)


def spell_lines(out):
    return [line.split("\t") for line in out.splitlines()]


@pytest.fixture
def environment(tmp_path):
    """The environment of the tests with some changes, and an empty home,
    so that no personal word list or aspell setting plays in."""
    home = tmp_path / "home"
    home.mkdir()
    return lambda **changes: dict(os.environ, HOME=str(home), **changes)


@pytest.mark.parametrize("locale", ["C.UTF-8", "C"])
def test_spell_names_exactly_the_misspelt_words_in_either_locale(table, locale, environment):
    code, out, err = run_tool("spell", table, env=environment(LC_ALL=locale, LANG=locale))
    assert (code, err) == (1, "")
    lines = spell_lines(out)
    assert [tuple(line[:3]) for line in lines] == [(str(k), lang, word) for k, lang, word, _ in MISSPELT]
    for line, (_, _, _, wanted) in zip(lines, MISSPELT):
        suggestions = line[3:]
        assert len(suggestions) <= 5
        if wanted:
            assert wanted in suggestions, line
        assert all("^" not in s for s in suggestions), "suggestions come in UTF-8"


@pytest.mark.parametrize("option, languages", [("--eo", {"eo"}), ("--de", {"de"})])
def test_spell_of_one_language(table, option, languages, environment):
    code, out, err = run_tool("spell", table, option, env=environment())
    assert (code, err) == (1, "")
    expected = [(str(k), lang, word) for k, lang, word, _ in MISSPELT if lang in languages]
    assert [tuple(line[:3]) for line in spell_lines(out)] == expected


def test_spell_of_a_table_without_misspellings_says_nothing_and_ends_with_0(tmp_path, environment):
    path = write_table(tmp_path / "ĝusta.dbf", PAIRS[:8])
    assert run_tool("spell", path, env=environment()) == (0, "", "")


def test_spell_of_an_empty_table(tmp_path, environment):
    path = write_table(tmp_path / "malplena.dbf", [])
    assert run_tool("spell", path, env=environment()) == (0, "", "")


def dictionaries_without(tmp_path, prefix):
    """An aspell setting whose dictionary folder lacks the files of one
    language, as on a machine without its Debian package."""
    folder = tmp_path / ("without-" + prefix)
    folder.mkdir()
    source = "/usr/lib/aspell"
    for name in os.listdir(source):
        if not name.startswith(prefix):
            os.symlink(os.path.join(source, name), folder / name)
    return f"dict-dir {folder}; data-dir {folder}"


@pytest.mark.parametrize("missing, package, option", [("eo", "aspell-eo", "--eo"), ("de", "aspell-de", "--de")])
def test_spell_without_a_dictionary_names_its_package(tmp_path, table, missing, package, option, environment):
    env = environment(ASPELL_CONF=dictionaries_without(tmp_path, missing))
    for args in ((), (option,)):
        code, out, err = run_tool("spell", table, *args, env=env)
        assert (code, out) == (3, "")
        assert f"install the Debian package {package}" in err
        assert len(err.splitlines()) == 1
    # The other language is still checked.
    other = "--de" if missing == "eo" else "--eo"
    code, out, err = run_tool("spell", table, other, env=env)
    assert code == 1 and out and err == ""


def test_spell_and_say_without_the_programs_name_the_packages(tmp_path, table, environment):
    empty = tmp_path / "bin"
    empty.mkdir()
    env = environment(PATH=str(empty))
    assert run_tool("spell", table, env=env) == (
        3, "", "nelvas-table: aspell is not installed: install the Debian packages aspell, aspell-eo and aspell-de\n")
    assert run_tool("spell", table, "--de", env=env) == (
        3, "", "nelvas-table: aspell is not installed: install the Debian packages aspell and aspell-de\n")
    assert run_tool("say", table, "1", "--wav", tmp_path / "x.wav", env=env) == (
        3, "", "nelvas-table: espeak-ng is not installed: install the Debian package espeak-ng\n")
    assert not (tmp_path / "x.wav").exists()


def test_the_other_subcommands_need_neither_program(tmp_path, table, environment):
    empty = tmp_path / "bin"
    empty.mkdir()
    env = environment(PATH=str(empty))
    for args in (("new", tmp_path / "nova"), ("check", table), ("export", table), ("find", table, "hund"),
                 ("stats", table), ("edit", table, "16", "--eo", "malplena")):
        code, _, err = run_tool(*args, env=env)
        assert code == 0, (args, err)


def wav_of(tmp_path, environment, table, record, *options):
    out = tmp_path / f"{record}{''.join(options)}.wav"
    assert run_tool("say", table, record, *options, "--wav", out, env=environment()) == (0, "", "")
    with wave.open(str(out)) as sound:
        frames = sound.readframes(sound.getnframes())
        assert sound.getsampwidth() == 2 and sound.getnchannels() == 1
        return sound.getnframes(), max(abs(s) for s in array.array("h", frames))


def test_say_writes_a_wav_that_sounds_and_grows_with_the_word(tmp_path, environment):
    path = write_table(tmp_path / "vortoj.dbf", [("bo", "da"), ("ĉevalo", "das Pferd"),
                                                 ("la ĉevaloj de la vilaĝo", "die Pferde des Dorfes")])
    lengths = []
    for record in ("1", "2", "3"):
        frames, loudest = wav_of(tmp_path, environment, path, record)
        assert loudest > 1000, "the sound is not silent"
        lengths.append(frames)
    assert lengths[0] < lengths[1] < lengths[2]
    short_de, loud_de = wav_of(tmp_path, environment, path, "1", "--de")
    long_de, _ = wav_of(tmp_path, environment, path, "3", "--de")
    assert loud_de > 1000 and short_de < long_de


def test_say_speaks_the_esperanto_letters_not_the_tables_form(tmp_path, environment):
    # "^" read as a character makes espeak-ng say more: the word as UTF-8 is
    # as long as its letters.
    path = write_table(tmp_path / "vortoj.dbf", [("ĉeĝeĥeĵeŝeŭe", "x")])
    frames, _ = wav_of(tmp_path, environment, path, "1")
    direct = tmp_path / "direct.wav"
    subprocess.run(["espeak-ng", "-v", "eo", "-w", str(direct), "ĉeĝeĥeĵeŝeŭe"], check=True, env=environment())
    with wave.open(str(direct)) as sound:
        assert frames == sound.getnframes()


@pytest.mark.parametrize("args, code, message", [
    (("9",), 2, '"9" is no record of the table (it has 2 records)'),
    (("0",), 2, '"0" is no record of the table'),
    (("2",), 1, "record 2 holds no Esperanto word to say"),
    (("1", "--wav", "/nonexistent-folder/x.wav"), 3, "espeak-ng could not write the WAV file /nonexistent-folder/x.wav"),
])
def test_say_refusals(tmp_path, args, code, message, environment):
    path = write_table(tmp_path / "vortoj.dbf", [("hundo", "der Hund"), ("", "leer")])
    got, out, err = run_tool("say", path, *args, env=environment())
    assert (got, out) == (code, "")
    assert message in err


def test_sox_reads_the_wav_too(tmp_path, table, environment):
    sox = shutil.which("sox")
    assert sox, "sox is installed by tests/install_test_deps.sh"
    out = tmp_path / "x.wav"
    assert run_tool("say", table, "1", "--wav", out, env=environment())[0] == 0
    stat = subprocess.run([sox, str(out), "-n", "stat"], capture_output=True, text=True).stderr
    amplitude = float(next(line for line in stat.splitlines() if line.startswith("Maximum amplitude")).split()[-1])
    assert amplitude > 0.05


def test_spell_of_the_largest_table_finds_its_last_word(tmp_path, environment):
    # Far more lines, and answers, than a pipe holds: aspell is read while
    # it is written to, or both would wait for each other for ever.
    pairs = [("la hundo", "der Hund")] * 65534 + [("la katoo", "die Kaatze")]
    path = write_table(tmp_path / "granda.dbf", pairs)
    code, out, err = run_tool("spell", path, env=environment())
    assert (code, err) == (1, "")
    assert [line[:3] for line in spell_lines(out)] == [["65535", "eo", "katoo"], ["65535", "de", "Kaatze"]]


# Stand-ins for espeak-ng and aspell that misbehave, each as a broken or
# hostile helper could; each marks what it starts with NELVAS_MISBEHAVING
# in the environment it inherits. aspell's first line is what the real one
# says once its dictionary is loaded.
BANNER = "echo '@(#) International Ispell Version 3.1.20 (but really Aspell 0.60.8)'\n"
HELPER_CASES = [
    # (program, what it does, exit code, a part of the message)
    ("espeak-ng", "sleep 30\n", 3, "espeak-ng did not end within 1 second and was stopped"),
    ("espeak-ng", "trap '' TERM\nsleep 30 &\nsetsid sleep 30 &\nsleep 30\n", 3, "espeak-ng did not end within 1 second"),
    ("espeak-ng", "yes\n", 3, "espeak-ng wrote more than 65536 bytes"),
    ("espeak-ng", "yes >&2\n", 3, "espeak-ng wrote more than 65536 bytes"),
    ("espeak-ng", "echo 'no voice eo' >&2\nexit 5\n", 3, "espeak-ng ended with exit code 5 (it says: no voice eo)"),
    ("espeak-ng", "echo 'cannot open sound' >&2\n", 3, 'espeak-ng could not be heard: it says "cannot open sound"'),
    ("espeak-ng", "sleep 30 &\nexit 0\n", 0, ""),
    ("aspell", BANNER + "sleep 30\n", 3, "aspell did not end within 1 second and was stopped"),
    ("aspell", BANNER + "yes\n", 3, "aspell wrote more than"),
    ("aspell", BANNER + "cat >/dev/null\nexit 1\n", 3, "aspell ended with exit code 1"),
    ("aspell", BANNER + "setsid sleep 30 &\ncat >/dev/null\n", 3, "aspell ended before it had checked every"),
    ("aspell", "echo 'Error: no dictionary' >&2\nexit 1\n", 3, "aspell has no Esperanto dictionary (it says: Error: no dictionary)"),
]


def misbehaving(tmp_path, program, script):
    """An environment whose PATH finds the stand-in first, its mark, and
    a time limit of one second for every helper."""
    folder = tmp_path / "bin"
    folder.mkdir(exist_ok=True)
    (folder / program).write_text("#!/bin/sh\n" + script)
    os.chmod(folder / program, 0o755)
    mark = f"nelvas-test-{os.getpid()}-{tmp_path.name}"
    env = dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}", NELVAS_MISBEHAVING=mark, NELVAS_HELPER_SECONDS="1")
    return env, mark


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


@pytest.mark.parametrize("program, script, code, message", HELPER_CASES)
def test_a_misbehaving_helper_is_bounded_judged_and_ended(tmp_path, table, program, script, code, message):
    env, mark = misbehaving(tmp_path, program, script)
    command = ("say", table, "1") if program == "espeak-ng" else ("spell", table, "--eo")
    started = time.monotonic()
    got, out, err = run_tool(*command, env=env)
    assert time.monotonic() - started < 5
    assert (got, out) == (code, "")
    assert message in err and len(err.splitlines()) == (1 if message else 0), err
    assert marked_processes(mark) == [], "nothing the helper started runs on"


@pytest.mark.parametrize("size", ["small", "large"])
def test_spell_asks_for_the_suggestions_of_each_unknown_word_once(tmp_path, size, environment):
    # The suggestions are the slow part: a word unknown in several entries,
    # or found by one aspell and suggested for by another, is asked once.
    words = dictionary_words("eo", lambda w: w.isascii() and w.isalpha() and len(w) <= 12)[:3000]
    wrong = [word + "oo" for word in words[:20]]
    entries = [w for word in wrong for w in (word, "la " + word, word + " kaj " + wrong[0])]
    if size == "large":
        entries += words
    path = write_table(tmp_path / "vortoj.dbf", [(entry, "") for entry in entries])
    folder = tmp_path / "bin"
    folder.mkdir()
    (folder / "aspell").write_text(
        "#!/bin/sh\n"
        f'case " $* " in *" --sug-mode=fast "*) tee "{tmp_path}/asked.$$" | exec {shutil.which("aspell")} "$@";; esac\n'
        f'exec {shutil.which("aspell")} "$@"\n')
    os.chmod(folder / "aspell", 0o755)
    code, out, err = run_tool("spell", path, "--eo", env=environment(PATH=f"{folder}:{os.environ['PATH']}"))
    assert (code, err) == (1, "")
    assert {line.split("\t")[2] for line in out.splitlines()} == set(wrong)
    asked = [line for log in tmp_path.glob("asked.*") for line in log.read_text().splitlines() if line != "!"]
    assert len(asked) == len(set(asked)), sorted(line for line in asked if asked.count(line) > 1)


# A suggesting aspell that misbehaves while the finding one is the real
# aspell: a large table's unknown words go to the suggesting aspells while
# the finding goes on, and one that fails must end the command, not leave
# it waiting for answers that never come.
SUGGESTER_CASES = [
    # (what the suggesting aspell does, a part of the message)
    (BANNER + "sleep 30\n", "aspell did not end within 1 second and was stopped"),
    (BANNER + "exit 0\n", "aspell ended before it had checked every Esperanto word"),
    (BANNER + "cat >/dev/null\n", "aspell did not end within 1 second and was stopped"),  # takes words, answers none
    (BANNER + "read mode; read word; echo; exit 1\n", "aspell ended with exit code 1"),
    # answers the words it was given, then ends while more are to come
    (BANNER + "read mode; read one; read two; echo; echo\n", "aspell ended before it had checked every Esperanto word"),
    (BANNER + "yes\n", "aspell wrote more than"),
    ("echo 'Error: no dictionary' >&2\nexit 1\n", "aspell has no Esperanto dictionary (it says: Error: no dictionary)"),
]


@pytest.mark.parametrize("script, message", SUGGESTER_CASES)
def test_a_misbehaving_suggesting_aspell_is_bounded_judged_and_ended(tmp_path, script, message):
    words = dictionary_words("eo", lambda w: w.isascii() and w.isalpha() and len(w) <= 12)[:3000]
    # More unknown words than the suggesting aspells take at once, however
    # many processors there are (two words each, up to one aspell a processor),
    # so that words are still to come when the misbehaving ones end or stall.
    unknown = 20 + 4 * len(os.sched_getaffinity(0))
    pairs = [(word, "") for word in words] + [(word + "oo", "") for word in words[:unknown]]
    path = write_table(tmp_path / "granda.dbf", pairs)
    real = shutil.which("aspell")
    env, mark = misbehaving(tmp_path, "aspell",
                            f'case " $* " in *" --dont-suggest "*) exec {real} "$@";; esac\n' + script)
    started = time.monotonic()
    got, out, err = run_tool("spell", path, "--eo", env=env)
    assert time.monotonic() - started < 5
    assert (got, out) == (3, "")
    assert message in err and len(err.splitlines()) == 1, err
    assert marked_processes(mark) == [], "nothing the helper started runs on"


@pytest.mark.parametrize("program, stop", [("espeak-ng", signal.SIGTERM), ("espeak-ng", signal.SIGINT),
                                           ("aspell", signal.SIGTERM), ("aspell", signal.SIGHUP)])
def test_a_helper_ends_with_the_command_stopped_by_a_signal(tmp_path, table, program, stop):
    # As `timeout` and Ctrl-C stop the command: the helper, in a session of
    # its own, gets neither signal, and must end all the same.
    script = "trap '' TERM INT HUP\nsetsid sleep 30 &\n" + (BANNER if program == "aspell" else "") + "sleep 30\n"
    env, mark = misbehaving(tmp_path, program, script)
    env["NELVAS_HELPER_SECONDS"] = "60"
    command = ["say", table, "1"] if program == "espeak-ng" else ["spell", table]
    process = subprocess.Popen([os.path.abspath(TOOL), *map(str, command)], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 5
    while len(marked_processes(mark)) < 2 and time.monotonic() < deadline:
        time.sleep(0.02)
    process.send_signal(stop)
    process.communicate(timeout=5)
    assert process.returncode == -stop, "the command dies of the signal, as it would have without a helper"
    assert marked_processes(mark) == []


def test_say_refuses_a_wav_that_is_no_regular_file(tmp_path, table, environment):
    fifo = tmp_path / "sound.wav"
    os.mkfifo(fifo)
    started = time.monotonic()
    assert run_tool("say", table, "1", "--wav", fifo, env=environment()) == (
        3, "", f"nelvas-table: cannot write {fifo}: it is no regular file (a pipe or a device); nothing was written\n")
    assert time.monotonic() - started < 5


def test_say_without_a_sound_device_is_not_heard(tmp_path, table, environment):
    # This machine has no sound card: espeak-ng says so on its errors and
    # exits with 0.
    code, out, err = run_tool("say", table, "1", env=environment())
    assert (code, out) == (3, "")
    assert err.startswith('nelvas-table: espeak-ng could not be heard: it says "ALSA lib'), err
    assert len(err.splitlines()) == 1


CP437_LETTERS = set(bytes(range(256)).decode("cp437"))


def dictionary_words(language, keep):
    """The root words of aspell's own dictionary for `language`, as `keep` allows."""
    dump = subprocess.run(["aspell", "dump", "master", f"--lang={language}", "--encoding=utf-8"],
                          capture_output=True, text=True, check=True).stdout
    return [w for w in (line.split("/")[0] for line in dump.splitlines()) if w and keep(w)]


def answers_one_entry_a_line(language, entries):
    """What spell must say of `entries` (record, text): the unknown words and
    their first five suggestions as one `aspell -a` answers each entry on a
    line of its own, the plain way that spell's quicker one must agree with."""
    lines = "!\n" + "".join(f"^{text}\n" for _, text in entries)
    out = subprocess.run(["aspell", "-a", f"--lang={language}", "--encoding=utf-8", "--sug-mode=fast"],
                         input=lines, capture_output=True, text=True, check=True).stdout.split("\n")[1:]
    found, entry = [], 0
    for line in out:
        if entry == len(entries):
            break
        if not line:
            entry += 1
        elif line[:2] in ("& ", "# ", "? "):
            head, _, suggestions = line.partition(": ")
            word = head.split(" ")[1]
            kept = suggestions.split(", ")[:5] if line[0] == "&" and suggestions else []
            found.append((entries[entry][0], language, word, kept))
    return found


@pytest.mark.parametrize("count", [300, 20000])
def test_spell_says_what_aspell_says_of_each_entry_alone(tmp_path, count, environment):
    # Small tables are asked in one go, large ones first without suggestions
    # and many entries a line, then once per distinct unknown word: either
    # way the lines are those of aspell asked about each entry alone.
    rng = random.Random(count)
    esperanto = dictionary_words("eo", lambda w: len(w) <= 12 and all(c.isascii() and c.isalpha() or c in "ĉĝĥĵŝŭ"
                                                                       for c in w))
    german = dictionary_words("de", lambda w: len(w) <= 12 and w.isalpha() and set(w) <= CP437_LETTERS)

    def entry(words):
        text = " ".join(rng.choice(words) for _ in range(rng.choice((1, 1, 2))))
        if rng.random() < 0.03:  # a word misspelt: a letter doubled, or written small
            text = text[:2] + text[1:] if rng.random() < 0.5 else text.lower()
        return text

    pairs = [(entry(esperanto), entry(german)) for _ in range(count)]
    pairs += pairs[: count // 10]  # entries stored twice are asked once
    path = write_table(tmp_path / "vortoj.dbf", pairs)
    code, out, err = run_tool("spell", path, env=environment())
    assert err == "" and code in (0, 1)
    expected = sorted(answers_one_entry_a_line("eo", [(k + 1, eo) for k, (eo, _) in enumerate(pairs) if eo]) +
                      answers_one_entry_a_line("de", [(k + 1, de) for k, (_, de) in enumerate(pairs) if de]),
                      key=lambda line: (line[0], line[1] == "de"))
    assert len(expected) > count // 100
    assert out == "".join(f"{k}\t{lang}\t{word}" + "".join(f"\t{s}" for s in kept) + "\n"
                          for k, lang, word, kept in expected)
    # One language alone has every processor: its texts go to more aspells.
    code, out, err = run_tool("spell", path, "--eo", env=environment())
    assert err == "" and code in (0, 1)
    assert out == "".join(f"{k}\t{lang}\t{word}" + "".join(f"\t{s}" for s in kept) + "\n"
                          for k, lang, word, kept in expected if lang == "eo")
