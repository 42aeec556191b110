"""An install into a temporary prefix: both programs, the sample table and
the manual pages land where they belong and work from there."""
import os
import subprocess

import pytest

from tool_helpers import BUILD


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    root = tmp_path_factory.mktemp("prefix")
    result = subprocess.run(["cmake", "--install", BUILD, "--prefix", str(root)], capture_output=True, text=True,
                            timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    return root


@pytest.mark.parametrize("name", ["bin/nelvas", "bin/nelvas-table"])
def test_programs_are_installed(prefix, name):
    assert os.access(prefix / name, os.X_OK)


def test_installed_sample_is_a_sound_word_table(prefix):
    sample = prefix / "share" / "nelvas" / "vortaro.dbf"
    assert (prefix / "share" / "nelvas" / "vortaro.txt").is_file()
    result = subprocess.run([str(prefix / "bin" / "nelvas-table"), "check", str(sample)], capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0, result.stdout
    assert "a word table of" in result.stdout


@pytest.mark.parametrize("page, words", [
    ("nelvas.1", ["nelvas.log", "Demandu", "Plurelekta metodo", "F12", "EXIT STATUS", "Movu [^stupo 0->1]",
                  "nelvas-history.tsv"]),
    ("nelvas-table.1", ["new file [--width n]", "import file list", "export file [--tsv] [--raw]",
                        "check file", "EXIT STATUS", "ĉ ĝ ĥ ĵ ŝ", "find file text", "delete file record",
                        "pack file", "dedupe file [--dry-run]", "stats file", "history file [--svg out.svg]",
                        "due file", "nelvas-history.tsv", "merge [--path table] base ours theirs", "pairs file",
                        "YOUR TABLE ON SEVERAL MACHINES", '*.dbf diff=nelvas merge=nelvas',
                        'git config merge.nelvas.driver "nelvas-table merge --path %P %O %A %B"']),
])
def test_manual_pages_render_with_man(prefix, page, words):
    path = prefix / "share" / "man" / "man1" / (page + ".gz")
    environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "--warnings", "-l", "-P", "cat", str(path)], capture_output=True,
                            env=environment, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stderr == b"", result.stderr
    text = result.stdout.decode("utf-8")
    # Take out the overstriking of bold and underlined letters.
    plain = "".join(c for i, c in enumerate(text) if c != "\b" and (i + 1 >= len(text) or text[i + 1] != "\b"))
    for word in words:
        assert word in plain, word


def test_documents_and_completion_are_installed(prefix):
    assert (prefix / "share" / "doc" / "nelvas" / "README.md").is_file()
    assert (prefix / "share" / "doc" / "nelvas" / "copyright").is_file()
    completion = prefix / "share" / "bash-completion" / "completions" / "nelvas-table"
    result = subprocess.run(["bash", "--norc", "-c", f"source {completion} && complete -p nelvas-table"],
                            capture_output=True, text=True, timeout=10)
    assert result.stdout == "complete -F _nelvas_table nelvas-table\n", result.stderr
