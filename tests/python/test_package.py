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
    fields = run("dpkg-deb", "-f", package, "Package", "Version", "Depends", "Maintainer")
    assert "Package: nelvas\n" in fields and f"Version: {VERSION}\n" in fields
    assert "libc6" in fields and "libstdc++6" in fields and "Maintainer: " in fields


def test_unpacked_programs_answer(package, tmp_path):
    run("dpkg-deb", "-x", package, str(tmp_path))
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
    with open(os.path.join(os.environ.get("NELVAS_SOURCE", "."), "README.md")) as readme:
        text = readme.read()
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
