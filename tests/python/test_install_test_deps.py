"""The script that installs what the build and the tests need, run against
stand-ins for dpkg-query, apt-get and id that play the package manager's
states: packages missing, installed with triggers pending, the lock held by
another program, a failed install."""
import os
import subprocess

import pytest

SCRIPT = os.path.join(os.environ.get("NELVAS_SOURCE", "."), "tests", "install_test_deps.sh")
PROGRAM_PACKAGES = ["cmake", "g++", "make", "zlib1g-dev", "libexpat1-dev", "libsqlite3-dev", "libzstd-dev"]

FAKE_DPKG_QUERY = """#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE: the status written in $FAKE/status/PACKAGE
for last; do :; done
[ -f "$FAKE/status/$last" ] || exit 1
printf '%s' "$(cat "$FAKE/status/$last")"
"""
FAKE_APT_GET = """#!/bin/sh
echo "$*" >>"$FAKE/apt-get.log"
failures=$(cat "$FAKE/lock-failures" 2>/dev/null || echo 0)
if [ "$failures" -gt 0 ]; then
  echo $((failures - 1)) >"$FAKE/lock-failures"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 99 (apt)" >&2
  exit 100
fi
if [ -f "$FAKE/broken" ]; then echo "E: Unable to locate package $*" >&2; exit 100; fi
exit 0
"""


@pytest.fixture
def fake(tmp_path):
    """A directory of stand-ins, first on PATH; `status` says what dpkg knows."""
    (tmp_path / "status").mkdir()
    for name, text in (("dpkg-query", FAKE_DPKG_QUERY), ("apt-get", FAKE_APT_GET),
                       ("id", "#!/bin/sh\necho \"${FAKE_UID:-0}\"\n")):
        (tmp_path / name).write_text(text)
        os.chmod(tmp_path / name, 0o755)
    return tmp_path


def run_script(fake, statuses, *args, uid=0):
    for package, status in statuses.items():
        (fake / "status" / package).write_text(status)
    env = dict(os.environ, FAKE=str(fake), FAKE_UID=str(uid), PATH=f"{fake}:{os.environ['PATH']}",
               NELVAS_LOCK_RETRY_SECONDS="0")
    result = subprocess.run(["sh", SCRIPT, *args], capture_output=True, text=True, env=env, timeout=60)
    log = fake / "apt-get.log"
    calls = log.read_text().splitlines() if log.exists() else []
    return result.returncode, result.stdout + result.stderr, calls


@pytest.mark.parametrize("status", ["install ok installed", "install ok triggers-pending",
                                    "install ok triggers-awaited"])
def test_installed_packages_need_no_package_manager(fake, status):
    code, output, calls = run_script(fake, {p: status for p in PROGRAM_PACKAGES}, "programs")
    assert (code, output, calls) == (0, "", [])


def test_as_root_the_missing_ones_are_installed(fake):
    statuses = {p: "install ok installed" for p in PROGRAM_PACKAGES}
    statuses.update({"g++": "not-installed", "make": "deinstall ok config-files"})
    code, output, calls = run_script(fake, statuses, "programs")
    assert code == 0 and "installing: g++ make" in output
    assert [call.split()[-1] for call in calls] == ["update", "make"]
    assert calls[1].endswith("install -y g++ make")


def test_a_held_lock_is_waited_for(fake):
    (fake / "lock-failures").write_text("3")
    code, output, calls = run_script(fake, {}, "programs")
    assert code == 0
    assert output.count("waiting for the package manager: another program holds its lock") == 1
    assert len(calls) == 5 and calls[-1].endswith("install -y " + " ".join(PROGRAM_PACKAGES))


def test_a_failed_install_says_so(fake):
    (fake / "broken").write_text("")
    code, output, _ = run_script(fake, {}, "programs")
    assert code == 1
    assert "E: Unable to locate package" in output and "could not install: " + " ".join(PROGRAM_PACKAGES) in output
    assert "waiting" not in output


def test_without_root_it_names_what_to_install(fake):
    code, output, calls = run_script(fake, {}, uid=1000)
    assert code == 1 and calls == []
    assert "The tests need these Debian packages: " + " ".join(PROGRAM_PACKAGES) + " googletest" in output
    assert "sudo apt-get install " + " ".join(PROGRAM_PACKAGES) + " googletest" in output and " tmux" in output
