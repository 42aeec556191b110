#!/usr/bin/env python3
"""Keeps the folders' layer order true: fails on an include, or a link in a
folder's CMakeLists.txt, that runs against it.

The layers, each a folder and a library, lowest first:

    table <- console <- shell <- drills, maintenance <- trainer

A folder uses its own headers and those of the layers below it; drills and
maintenance never use each other. The table tool (tool/) stands beside the
trainer: it uses table/, the text conversion of console/, the word-pair
module of shell/ and the session journal's line format in shell/, nothing
else. Tests may use everything.

Usage: check_layers.py [SOURCE_DIR]   (default: the checkout this file is in)
"""

import pathlib
import re
import sys

LAYER_RANK = {"table": 0, "console": 1, "shell": 2, "drills": 3, "maintenance": 3, "trainer": 4}
TOOL_HEADERS = {"console/text_conversion.h", "shell/word_pairs.h", "shell/word_table_check.h", "shell/journal_line.h",
                "shell/journal_file.h"}
TOOL_FOLDERS = {"tool", "table"}
TOOL_LIBRARIES = {"nelvas_tool", "nelvas_table", "nelvas_console", "nelvas_shell"}
PRODUCT_FOLDERS = list(LAYER_RANK) + ["tool"]
SOURCE_SUFFIXES = {".h", ".cpp"}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"/]+)/([^"]+)"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)")
LAYER_ORDER = "table <- console <- shell <- drills, maintenance <- trainer"


def folder_rule(folder):
    """The rule that says what `folder` may use, for a message."""
    if folder == "tool":
        headers = sorted(TOOL_HEADERS)
        return "tool/ uses only table/, " + ", ".join(headers[:-1]) + " and " + headers[-1]
    if folder in ("drills", "maintenance"):
        return "drills/ and maintenance/ never use each other; layers: " + LAYER_ORDER
    return "a layer uses only itself and the layers below it: " + LAYER_ORDER


def include_allowed(folder, header):
    """Whether a file in `folder` may include "header" (as "dir/file.h")."""
    used = header.split("/", 1)[0]
    if used == folder:
        return True
    if folder == "tool":
        return used in TOOL_FOLDERS or header in TOOL_HEADERS
    if used not in LAYER_RANK:
        return False
    return LAYER_RANK[used] < LAYER_RANK[folder]


def library_folder(library):
    """The folder a library or program is built from: nelvas_shell is
    shell/, the programs belong to trainer/ and tool/."""
    if library == "nelvas":
        return "trainer"
    if library == "nelvas-table":
        return "tool"
    return library[len("nelvas_"):] if library.startswith("nelvas_") else None


def link_allowed(folder, library):
    if folder == "tool":
        return library in TOOL_LIBRARIES
    used = library_folder(library)
    if used is None:
        return True  # a system library
    return used in LAYER_RANK and include_allowed(folder, used + "/")


def include_faults(source_dir):
    faults = []
    for folder in PRODUCT_FOLDERS:
        for path in sorted((source_dir / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(1) + "/" + match.group(2)
                if not include_allowed(folder, header):
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append('%s:%d: #include "%s" runs against the layers (%s)'
                                  % (path.relative_to(source_dir), line, header, folder_rule(folder)))
    return faults


def link_faults(source_dir):
    faults = []
    for folder in PRODUCT_FOLDERS:
        cmake = source_dir / folder / "CMakeLists.txt"
        if not cmake.exists():
            continue
        text = cmake.read_text(encoding="utf-8")
        for match in LINK.finditer(text):
            for library in match.group(2).split():
                if library in ("PUBLIC", "PRIVATE", "INTERFACE") or link_allowed(folder, library):
                    continue
                line = text.count("\n", 0, match.start()) + 1
                faults.append("%s:%d: %s links %s, which runs against the layers (%s)"
                              % (cmake.relative_to(source_dir), line, match.group(1), library,
                                 folder_rule(folder)))
    return faults


def main(argv):
    source_dir = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = include_faults(source_dir) + link_faults(source_dir)
    for fault in faults:
        print(fault)
    if faults:
        print("%d use(s) against the layer order" % len(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
