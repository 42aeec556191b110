"""The layer check on small source trees made for it: each use against the
layer order fails with the file, the include or link, and the rule; uses
along the order, and tests, pass. The real tree passes too."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("NELVAS_SOURCE", pathlib.Path(__file__).parents[2]))
CHECK = SOURCE / "tests" / "check_layers.py"
BUILD = pathlib.Path(os.environ.get("NELVAS_BUILD", SOURCE / "build")).resolve()
TRAINER_LIBRARIES = ["console", "shell", "drills", "maintenance", "trainer"]

# (file, what it holds, whether the check passes it, a part of the message)
CASES = [
    ("console/screen.cpp", '#include "text/code_page_437.h"\n', True, ""),
    ("trainer/menus.cpp", '#include "drills/drills.h"\n#include "maintenance/maintenance.h"\n', True, ""),
    ("shell/prompts.cpp", '#include "table/word_table.h"\n#include "seam/file_ops.h"\n', True, ""),
    ("tool/lists/import_line.cpp", '#include "text/text_conversion.h"\n#include "pairs/word_pairs.h"\n'
     '#include "table/word_table.h"\n#include "journal/journal_line.h"\n#include "seam/file_ops.h"\n'
     '#include "tool/words/html_text.h"\n#include "tool/command_line.h"\n', True, ""),
    ("tests/console/screen_test.cpp", '#include "trainer/menus.h"\n', True, ""),
    ("console/screen.cpp", '#include <string>\n\n#include "shell/prompts.h"\n', False,
     'console/screen.cpp:3: #include "shell/prompts.h" runs against the layers '
     "(a layer uses only itself and the layers below it: "
     "seam, text <- files <- table, journal, console, speech <- pairs, reviews <- merge <- shell <- drills, maintenance <- trainer)"),
    ("console/screen.cpp", '#include "table/word_table.h"\n', False, '"table/word_table.h" runs against'),
    ("pairs/word_pairs.cpp", '#include "console/screen.h"\n', False, '"console/screen.h" runs against'),
    ("text/code_page_437.cpp", '#include "seam/file_ops.h"\n', False, '"seam/file_ops.h" runs against'),
    ("seam/file_ops.cpp", '#include "table/table_io.h"\n', False, '"table/table_io.h" runs against'),
    ("files/file_replace.cpp", '#include "table/word_table.h"\n', False, '"table/word_table.h" runs against'),
    ("trainer/progress_file.cpp", '#include "files/file_replace.h"\n', True, ""),
    ("drills/normal_drill.cpp", '#include "maintenance/stored_words.h"\n', False, "runs against the layers"),
    ("tool/main.cpp", '#include "console/screen.h"\n', False,
     'tool/main.cpp:1: #include "console/screen.h" runs against the layers (tool/ uses only files/, journal/, '
     "merge/, pairs/, reviews/, seam/, speech/, table/, text/, nothing of the trainer)"),
    ("tool/imports/word_list.cpp", '#include "shell/shell_state.h"\n', False, '"shell/shell_state.h" runs against'),
    ("tool/imports/word_list.cpp", '#include "tool/workbench/pair_text.h"\n', False,
     "(rooms of tool/: access <- tables, imports, workbench"),
    ("tool/access/table_access.cpp", '#include "tool/reports/pair_counts.h"\n', False, "rooms of tool/"),
    ("tool/lists/list_line.cpp", '#include "tool/imports/word_list.h"\n', False, "rooms of tool/"),
    ("tool/sync/merge_files.cpp", '#include "tool/workbench/remove_records.h"\n'
     '#include "tool/access/table_image.h"\n', True, ""),
    ("tool/workbench/remove_records.cpp", '#include "tool/sync/merge_files.h"\n', False,
     "workbench <- sync"),
    ("merge/pair_merge.cpp", '#include "shell/shell_state.h"\n', False, '"shell/shell_state.h" runs against'),
    ("merge/merge_tables.cpp", '#include "tool/access/table_image.h"\n', False, "runs against the layers"),
    ("shell/shell_state.cpp", '#include "merge/merge_tables.h"\n', True, ""),
    ("tool/sync/pair_lines.cpp", '#include "tool/reports/pair_counts.h"\n', False, "rooms of tool/"),
    ("tool/command_line.cpp", '#include "tool/imports/word_list.h"\n', False, "the top of tool/ uses no room"),
    ("table/table_file.cpp", '#include "tool/access/word_table_defaults.h"\n', False, '"tool/access/word_table_defaults.h"'),
    ("shell/CMakeLists.txt", "target_link_libraries(nelvas_shell PUBLIC nelvas_console nelvas_drills)\n",
     False, "shell/CMakeLists.txt:1: nelvas_shell links nelvas_drills, which runs against the layers"),
    ("tool/CMakeLists.txt", "target_link_libraries(nelvas_tool PUBLIC nelvas_table nelvas_trainer)\n",
     False, "nelvas_tool links nelvas_trainer"),
    ("tool/CMakeLists.txt", "target_link_libraries(nelvas_tool PUBLIC nelvas_pairs nelvas_shell)\n",
     False, "nelvas_tool links nelvas_shell"),
    ("trainer/CMakeLists.txt", "target_link_libraries(nelvas PRIVATE nelvas_trainer)\n", True, ""),
    ("shell/speaking.cpp", '#include "speech/background_voice.h"\n', True, ""),
    ("tool/language/say_word.cpp", '#include "speech/child_process.h"\n#include "tool/access/table_access.h"\n',
     True, ""),
    ("tool/CMakeLists.txt", "target_link_libraries(nelvas_tool PUBLIC nelvas_table nelvas_speech)\n", True, ""),
    ("speech/word_text.cpp", '#include "shell/speaking.h"\n', False,
     'speech/word_text.cpp:1: #include "shell/speaking.h" runs against the layers'),
    ("speech/child_process.cpp", '#include "table/word_table.h"\n', False, '"table/word_table.h" runs against'),
    ("speech/CMakeLists.txt", "target_link_libraries(nelvas_speech PUBLIC nelvas_shell)\n", False,
     "nelvas_speech links nelvas_shell"),
    ("tool/language/spell_table.cpp", '#include "tool/workbench/pair_text.h"\n', False, "rooms of tool/"),
]


def run_check(source_dir, *options):
    return subprocess.run([sys.executable, str(CHECK), str(source_dir), *options], capture_output=True, text=True)


@pytest.mark.parametrize("path, text, passes, message", CASES, ids=[c[0] + (" ok" if c[2] else " bad") for c in CASES])
def test_uses_against_the_layer_order_fail_with_file_include_and_rule(tmp_path, path, text, passes, message):
    (tmp_path / path).parent.mkdir(parents=True)
    (tmp_path / path).write_text(text)
    result = run_check(tmp_path)
    assert result.returncode == (0 if passes else 1), result.stdout
    assert message in result.stdout


def test_the_tree_keeps_the_layer_order():
    result = run_check(SOURCE)
    assert result.returncode == 0, result.stdout


def test_the_built_table_tool_holds_nothing_of_the_trainer():
    result = run_check(SOURCE, "--build", str(BUILD))
    assert result.returncode == 0, result.stdout


def test_a_table_tool_that_holds_the_trainer_fails_naming_its_run_state(tmp_path):
    # The trainer's program in the place of the tool: every symbol of the
    # trainer's libraries is in it.
    shutil.copy(BUILD / "nelvas", tmp_path / "nelvas-table")
    for layer in TRAINER_LIBRARIES:
        (tmp_path / layer).mkdir()
        (tmp_path / layer / ("libnelvas_%s.a" % layer)).symlink_to(BUILD / layer / ("libnelvas_%s.a" % layer))
    result = run_check(SOURCE, "--build", str(tmp_path))
    assert result.returncode == 1
    for name in ("TheTable", "LevelCounts", "RunTally", "BeepOn"):
        assert "nelvas-table holds %s of the trainer" % name in result.stdout
