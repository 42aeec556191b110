"""The Debian package that `make package` builds, made here by cpack into a
temporary directory: what it holds, and that the programs in it run. It is
unpacked with dpkg-deb, never installed."""
import glob
import gzip
import os
import re
import subprocess

import pytest

from tool_helpers import BUILD

EXPECTED_FILES = [
    "./usr/bin/nelvas",
    "./usr/bin/nelvas-table",
    "./usr/share/bash-completion/completions/nelvas",
    "./usr/share/bash-completion/completions/nelvas-table",
    "./usr/share/doc/nelvas/README.md",
    "./usr/share/doc/nelvas/changelog.gz",
    "./usr/share/doc/nelvas/copyright",
    "./usr/share/man/man1/nelvas-table.1.gz",
    "./usr/share/man/man1/nelvas.1.gz",
    "./usr/share/nelvas/vortaro.dbf",
    "./usr/share/nelvas/vortaro.txt",
]


def project_version():
    with open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "CMakeLists.txt")) as cmake:
        return re.search(r"project\(nelvas VERSION ([0-9.]+)", cmake.read()).group(1)


VERSION = project_version()


def run(*argv, cwd=None):
    result = subprocess.run(argv, capture_output=True, text=True, cwd=cwd, timeout=300)
    assert result.returncode == 0, f"{argv}: {result.stdout}{result.stderr}"
    return result.stdout


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    out = tmp_path_factory.mktemp("package")
    config = os.path.join(os.path.abspath(BUILD), "CPackConfig.cmake")
    run("cpack", "-G", "DEB", "--config", config, "-B", str(out))
    built = glob.glob(str(out / "nelvas_*.deb"))
    assert len(built) == 1, os.listdir(out)
    return built[0]


def test_file_list(package):
    listing = run("dpkg-deb", "-c", package).splitlines()
    files = sorted(line.split()[-1] for line in listing if not line.startswith("d"))
    assert files == EXPECTED_FILES
    modes = {line.split()[-1]: line.split()[0] for line in listing}
    assert modes["./usr/bin/nelvas"] == modes["./usr/bin/nelvas-table"] == "-rwxr-xr-x"
    assert modes["./usr/share/nelvas/vortaro.dbf"] == "-rw-r--r--"


def test_control_fields(package):
    assert os.path.basename(package).startswith(f"nelvas_{VERSION}_")
    fields = run("dpkg-deb", "-f", package, "Package", "Version", "Depends", "Maintainer", "Recommends")
    assert "Package: nelvas\n" in fields and f"Version: {VERSION}\n" in fields
    assert "libc6" in fields and "Maintainer: " in fields
    assert "Recommends: espeak-ng, aspell-eo, aspell-de\n" in fields
    depends = run("dpkg-deb", "-f", package, "Depends")
    assert not re.search(r"espeak|aspell", depends), "the voice and the dictionaries are never needed"


def test_unpacked_programs_answer(package, tmp_path):
    run("dpkg-deb", "-x", package, str(tmp_path))
    for program in ("nelvas", "nelvas-table"):
        needed = run("readelf", "-d", str(tmp_path / "usr/bin" / program))
        assert "libc.so" in needed and "libstdc++" not in needed, "the C++ runtime is linked into the program"
    assert run(str(tmp_path / "usr/bin/nelvas"), "--version") == f"nelvas {VERSION}\n"
    assert run(str(tmp_path / "usr/bin/nelvas-table"), "--version") == f"nelvas-table {VERSION}\n"
    check = run(str(tmp_path / "usr/bin/nelvas-table"), "check", str(tmp_path / "usr/share/nelvas/vortaro.dbf"))
    assert "a word table of" in check
    copyright = (tmp_path / "usr/share/doc/nelvas/copyright").read_text()
    assert "Files: *" in copyright and "License: GPL-3.0-or-later" in copyright
    with gzip.open(tmp_path / "usr/share/doc/nelvas/changelog.gz", "rt") as changelog:
        assert changelog.readline().startswith(f"nelvas ({VERSION}) ")
    with open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "LICENSE")) as licence:
        assert "GNU GENERAL PUBLIC LICENSE" in licence.readline() and "Version 3" in licence.readline()


# Tags of lintian's informational level that the package must not earn either:
# the programs are built hardened.
FORBIDDEN_INFO_TAGS = ("hardening-no-bindnow", "hardening-no-fortify-functions", "hardening-no-relro")


def test_lintian_finds_no_error_or_warning(package):
    # As root too: lintian only says that it would rather not run so.
    result = subprocess.run(["lintian", "--info", "--display-info", "--fail-on", "error,warning", package],
                            capture_output=True, text=True, timeout=300)
    tags = [line for line in result.stdout.splitlines() if line[:3] in ("E: ", "W: ", "I: ")]
    assert result.returncode == 0, "\n".join(tags) + result.stderr
    assert [t for t in tags if t.startswith(("E: ", "W: "))] == []
    # The sanitizers' build is unoptimised, where no call can be fortified;
    # its package is never shipped.
    if os.environ.get("NELVAS_SANITIZED") != "1":
        assert [t for t in tags if any(f" {forbidden} " in t + " " for forbidden in FORBIDDEN_INFO_TAGS)] == []


def readme_step(number):
    """Step `number` of the README's first five minutes."""
    with open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "README.md")) as readme:
        text = readme.read()
    text = text[text.index("## The first five minutes"):]
    start = text.index(f"\n{number}. ")
    return text[start:text.index(f"\n{number + 1}. ", start)]


def test_readme_copies_the_sample_from_where_install_and_package_put_it(package):
    listing = run("dpkg-deb", "-c", package).splitlines()
    packaged = next(line.split()[-1][1:] for line in listing if line.endswith("/vortaro.dbf"))
    with open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "Makefile")) as makefile:
        prefix = re.search(r"^PREFIX \?= (\S+)$", makefile.read(), re.M).group(1)
    step = readme_step(2)
    assert f"cp {packaged} ." in step
    assert f"cp {prefix}/share/nelvas/vortaro.dbf ." in step


@pytest.mark.parametrize("recommended", [True, False], ids=["with the recommended packages", "without them"])
def test_unpacked_tool_spells_and_speaks_where_it_can(package, tmp_path, recommended):
    run("dpkg-deb", "-x", package, str(tmp_path))
    tool = str(tmp_path / "usr/bin/nelvas-table")
    sample = str(tmp_path / "usr/share/nelvas/vortaro.dbf")
    env = dict(os.environ, HOME=str(tmp_path))
    if not recommended:
        (tmp_path / "bin").mkdir()
        env["PATH"] = str(tmp_path / "bin")
    spell = subprocess.run([tool, "spell", sample], capture_output=True, text=True, env=env, timeout=60)
    say = subprocess.run([tool, "say", sample, "1", "--wav", str(tmp_path / "saluton.wav")], capture_output=True,
                         text=True, env=env, timeout=60)
    if recommended:
        # The sample is spelt well, but aspell does not know every compound.
        assert spell.returncode in (0, 1) and spell.stderr == ""
        assert all(line.split("\t")[1] in ("eo", "de") for line in spell.stdout.splitlines())
        assert (say.returncode, say.stderr) == (0, "")
        assert (tmp_path / "saluton.wav").stat().st_size > 44
    else:
        assert (spell.returncode, spell.stdout) == (3, "")
        assert "install the Debian packages aspell, aspell-eo and aspell-de" in spell.stderr
        assert say.returncode == 3 and "install the Debian package espeak-ng" in say.stderr
        assert subprocess.run([tool, "check", sample], capture_output=True, env=env).returncode == 0


def needed_libraries(program):
    """The shared libraries an ELF program names as NEEDED."""
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", str(program))))


KVTML = ('<?xml version="1.0" encoding="UTF-8"?>\n<kvtml version="2.0"><identifiers>'
         '<identifier id="0"><name>Esperanto</name><locale>eo</locale></identifier>'
         '<identifier id="1"><name>Deutsch</name><locale>de</locale></identifier></identifiers><entries>'
         '<entry id="0"><translation id="0"><text>hundo</text></translation>'
         '<translation id="1"><text>der Hund</text></translation></entry></entries></kvtml>\n')


def test_the_package_depends_on_the_libraries_the_tool_loads_on_use_and_neither_program_links(package, tmp_path):
    # The tool opens them with dlopen only when it meets other trainers'
    # files, so dpkg-shlibdeps cannot find them: Depends must name them.
    run("dpkg-deb", "-x", package, str(tmp_path))
    formats = {"libz.so.1": "zlib1g", "libexpat.so.1": "libexpat1", "libsqlite3.so.0": "libsqlite3-0",
               "libzstd.so.1": "libzstd1"}
    tool = tmp_path / "usr/bin/nelvas-table"
    assert not set(formats) & needed_libraries(tool), "the tool loads them when it needs them"
    assert not set(formats) & needed_libraries(tmp_path / "usr/bin/nelvas"), "the trainer uses none of them"
    depends = [entry.split()[0] for entry in run("dpkg-deb", "-f", package, "Depends").split(",")]
    assert set(formats.values()) <= set(depends) and len(depends) == len(set(depends)), depends
    # A vocabulary read by the unpacked tool: it finds expat when it needs it.
    (tmp_path / "vortoj.kvtml").write_text(KVTML)
    run(str(tool), "new", "vortoj.dbf", cwd=tmp_path)
    assert "1 pair stored" in run(str(tool), "import", "vortoj.dbf", "vortoj.kvtml", cwd=tmp_path)
