"""The layer check on small source trees made for it: each use against the
layer order fails with the file, the include or link, and the rule; uses
along the order, and tests, pass. The real tree passes too."""

import os
import pathlib
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("NELVAS_SOURCE", pathlib.Path(__file__).parents[2]))
CHECK = SOURCE / "tests" / "check_layers.py"

# (file, what it holds, whether the check passes it, a part of the message)
CASES = [
    ("console/screen.cpp", '#include "table/code_page_437.h"\n', True, ""),
    ("trainer/menus.cpp", '#include "drills/drills.h"\n#include "maintenance/maintenance.h"\n', True, ""),
    ("tool/import_line.cpp", '#include "console/text_conversion.h"\n#include "shell/word_pairs.h"\n'
     '#include "table/word_table.h"\n', True, ""),
    ("tests/console/screen_test.cpp", '#include "trainer/menus.h"\n', True, ""),
    ("console/screen.cpp", '#include <string>\n\n#include "shell/prompts.h"\n', False,
     'console/screen.cpp:3: #include "shell/prompts.h" runs against the layers '
     "(a layer uses only itself and the layers below it: "
     "table <- console <- shell <- drills, maintenance <- trainer)"),
    ("drills/normal_drill.cpp", '#include "maintenance/stored_words.h"\n', False,
     "drills/ and maintenance/ never use each other"),
    ("tool/main.cpp", '#include "console/screen.h"\n', False,
     'tool/main.cpp:1: #include "console/screen.h" runs against the layers (tool/ uses only table/, '
     "console/text_conversion.h, shell/journal_file.h, shell/journal_line.h, shell/word_pairs.h and "
     "shell/word_table_check.h)"),
    ("table/table_file.cpp", '#include "tool/table_layout.h"\n', False, '"tool/table_layout.h"'),
    ("shell/CMakeLists.txt", "target_link_libraries(nelvas_shell PUBLIC nelvas_console nelvas_drills)\n",
     False, "shell/CMakeLists.txt:1: nelvas_shell links nelvas_drills, which runs against the layers"),
    ("tool/CMakeLists.txt", "target_link_libraries(nelvas_tool PUBLIC nelvas_table nelvas_trainer)\n",
     False, "nelvas_tool links nelvas_trainer"),
    ("trainer/CMakeLists.txt", "target_link_libraries(nelvas PRIVATE nelvas_trainer)\n", True, ""),
]


def run_check(source_dir):
    return subprocess.run([sys.executable, str(CHECK), str(source_dir)], capture_output=True, text=True)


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
